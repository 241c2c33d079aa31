/*
 * Draws page layouts either through a QPainter or into a list of recorded calls. Both measure text
 * on the same fixed-density image, so a recorded page and a painted page get identical text widths
 * and centring. pageQFont turns a PageFont's points into whole pixels, and blankPageImage makes
 * the white page at that density. PainterPageCanvas keeps the current font and colours and applies
 * them at each draw call, so setFont and setTextColour must come before the drawText they affect.
 * RecordingPageCanvas stores every call with its font and colour and prints them as text lines for
 * tests.
 */
#include "print/PageCanvas.h"

#include <QFontMetrics>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// QImage takes its density in dots per metre, so 96 per inch is given as 3780.
constexpr int DotsPerMeter = 3780; // 96 pixels per inch

// The device every page measurement is made on, so that a recorded page measures as a painted one does.
const QImage& measuringDevice() {
    // Built once, on first use, as a function-local static.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(DotsPerMeter);
        image.setDotsPerMeterY(DotsPerMeter);
        return image;
    }();
    return device;
}

QFontMetrics pageMetrics(const QFont& font) {
    // Metrics bound to a paint device use that device's density rather than the screen's.
    return QFontMetrics(font, &measuringDevice());
}

int sign(int v) {
    // Gives -1, 0 or 1 for the direction of v.
    return (v > 0) - (v < 0);
}

} // namespace

QFont pageQFont(const PageFont& font) {
    // A default PageFont means Qt's default QFont, with no pixel size set.
    if (font.isDefault())
        return QFont();
    QFont qfont(font.family);
    // Points to whole pixels, rounded, at the page's density.
    qfont.setPixelSize((font.pointSize * PageCanvas::PixelsPerInch + 36) / 72);
    qfont.setBold(font.bold);
    return qfont;
}

QImage blankPageImage() {
    QImage image(PageCanvas::Width, PageCanvas::Height, QImage::Format_RGB32);
    image.setDotsPerMeterX(DotsPerMeter);
    image.setDotsPerMeterY(DotsPerMeter);
    image.fill(Qt::white);
    return image;
}

// PainterPageCanvas

PainterPageCanvas::PainterPageCanvas(QPainter& painter, Device device) : painter_(painter), device_(device) {
    // Antialiasing is on only for vector output, so image pages keep hard one-pixel lines; text is
    // always smoothed.
    painter_.setRenderHint(QPainter::Antialiasing, device_ == Device::Vector);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    font_ = QFont();
    painter_.setFont(font_);
}

PainterPageCanvas::~PainterPageCanvas() = default;

void PainterPageCanvas::setFont(const PageFont& font) {
    font_ = pageQFont(font);
    painter_.setFont(font_);
}

void PainterPageCanvas::setTextColour(const QColor& colour) {
    textColour_ = colour;
}

void PainterPageCanvas::setPenColour(const QColor& colour) {
    penColour_ = colour;
}

void PainterPageCanvas::drawText(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    const QFontMetrics metrics = pageMetrics(font_);
    // The text's box, its advance by the font's height, is first filled white. This blanks any
    // form lines under the text. y is the top of that box, and the baseline lies one ascent below
    // it.
    painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
    painter_.setPen(textColour_);
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
}

void PainterPageCanvas::drawLine(int x1, int y1, int x2, int y2) {
    // A zero-length line draws nothing on either device.
    if (x1 == x2 && y1 == y2)
        return;
    if (device_ == Device::Vector) {
        // A one-pixel-wide stroke over the pixels the image's line covers: a straight line covers the
        // pixels from the first point up to, not including, the last; anything else runs centre to centre.
        QPen pen(penColour_, 1);
        const bool straight = x1 == x2 || y1 == y2;
        // A flat cap makes a straight stroke end exactly on the pixel edges from span. A square
        // cap stretches a diagonal half a pixel past each centre so its end pixels are covered.
        pen.setCapStyle(straight ? Qt::FlatCap : Qt::SquareCap);
        painter_.setPen(pen);
        // The pixel edges [from, to] that the pixels from a up to, not including, b span.
        auto span = [](int a, int b) { return b >= a ? std::pair(a, b) : std::pair(b + 1, a + 1); };
        if (x1 == x2) {
            const auto [from, to] = span(y1, y2);
            // The 0.5 offset centres the one-pixel stroke on the pixel column, so it fills that
            // column and not two half columns.
            painter_.drawLine(QPointF(x1 + 0.5, from), QPointF(x1 + 0.5, to));
        } else if (y1 == y2) {
            const auto [from, to] = span(x1, x2);
            painter_.drawLine(QPointF(from, y1 + 0.5), QPointF(to, y1 + 0.5));
        } else {
            painter_.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
        }
        return;
    }
    // A zero-width pen is Qt's one-pixel cosmetic pen.
    painter_.setPen(QPen(penColour_, 0));
    // The last point is not part of the line: step back one pixel along a straight line.
    if (x1 == x2 || y1 == y2) {
        // Example: (10,5)-(14,5) becomes (10,5)-(13,5), covering pixels 10 to 13. A diagonal line
        // is drawn to its last point.
        x2 -= sign(x2 - x1);
        y2 -= sign(y2 - y1);
    }
    painter_.drawLine(x1, y1, x2, y2);
}

int PainterPageCanvas::textWidth(const QString& text) const {
    return pageMetrics(font_).horizontalAdvance(text);
}

// The height is the font's line height, whatever the text.
int PainterPageCanvas::textHeight(const QString&) const {
    return pageMetrics(font_).height();
}

// ImagePageCanvas

ImagePageCanvas::ImagePageCanvas(QImage& image)
    : ImagePainter(image), PainterPageCanvas(imagePainter, Device::Pixels) {}

ImagePageCanvas::~ImagePageCanvas() = default;

// RecordingPageCanvas

QString RecordingPageCanvas::Call::toString() const {
    // Colours print as upper-case hex, for instance #FF8040 for the page text.
    const QString colourName = colour.name(QColor::HexRgb).toUpper();
    if (type == Type::Line)
        return u"line %1 %2 %3 %4 %5"_s.arg(x1).arg(y1).arg(x2).arg(y2).arg(colourName);
    QString fontName = u"default"_s;
    if (!font.isDefault())
        fontName = u"%1/%2%3"_s.arg(font.family).arg(font.pointSize).arg(font.bold ? u"/bold"_s : QString());
    QString quoted = text;
    // Backslashes are escaped first, so the backslashes that the later replacements add are not
    // doubled again.
    quoted.replace(u'\\', u"\\\\"_s)
        .replace(u'"', u"\\\""_s)
        .replace(u'\n', u"\\n"_s)
        .replace(u'\r', u"\\r"_s);
    return u"text %1 %2 \"%3\" %4 %5"_s.arg(x1).arg(y1).arg(quoted, fontName, colourName);
}

void RecordingPageCanvas::setFont(const PageFont& font) {
    // The PageFont is kept to record its name, and the QFont is kept to measure with, as the
    // painter canvas does.
    pageFont_ = font;
    font_ = pageQFont(font);
}

// Unlike the painter canvas, empty texts are recorded too.
void RecordingPageCanvas::drawText(int x, int y, const QString& text) {
    Call call;
    call.type = Call::Type::Text;
    call.x1 = x;
    call.y1 = y;
    call.text = text;
    call.font = pageFont_;
    call.colour = textColour_;
    calls_.append(call);
}

// Zero-length lines are recorded too, and the end point is stored as given, without the painter's
// one-pixel step back.
void RecordingPageCanvas::drawLine(int x1, int y1, int x2, int y2) {
    Call call;
    call.type = Call::Type::Line;
    call.x1 = x1;
    call.y1 = y1;
    call.x2 = x2;
    call.y2 = y2;
    call.colour = penColour_;
    calls_.append(call);
}

int RecordingPageCanvas::textWidth(const QString& text) const {
    return pageMetrics(font_).horizontalAdvance(text);
}

int RecordingPageCanvas::textHeight(const QString&) const {
    return pageMetrics(font_).height();
}

QStringList RecordingPageCanvas::lines() const {
    QStringList all;
    for (const Call& call : calls_)
        all << call.toString();
    return all;
}

// Matches only texts equal to the whole given string.
QList<RecordingPageCanvas::Call> RecordingPageCanvas::textCalls(const QString& text) const {
    QList<Call> found;
    for (const Call& call : calls_)
        if (call.type == Call::Type::Text && call.text == text)
            found << call;
    return found;
}

QList<RecordingPageCanvas::Call> RecordingPageCanvas::lineCalls() const {
    QList<Call> found;
    for (const Call& call : calls_)
        if (call.type == Call::Type::Line)
            found << call;
    return found;
}
