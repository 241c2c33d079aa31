#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

// The printed page is drawn through this small interface: one implementation paints the page image, a
// recording one keeps every drawing call so that tests can compare a page call by call.
//
// Coordinates are pixels of the 684 x 386 page, x to the right and y downwards. A text drawn at (x, y) has
// the top-left corner of its cell there and paints that cell white behind its characters. A line is one pixel
// wide, drawn with the current pen colour from its first point up to, not including, its last point.

// A page font. An empty family is the toolkit's default font, the font a new page draws with until another
// is set.
struct PageFont {
    QString family;
    int pointSize = 0;
    bool bold = false;

    bool isDefault() const { return family.isEmpty(); }
    bool operator==(const PageFont&) const = default;
};

class PageCanvas {
public:
    static constexpr int Width = 684;
    static constexpr int Height = 386;
    // The page is laid out in screen pixels of this density; point sizes become pixel sizes at it.
    static constexpr int PixelsPerInch = 96;

    virtual ~PageCanvas() = default;

    virtual void setFont(const PageFont& font) = 0;
    virtual void setTextColour(const QColor& colour) = 0;
    virtual void setPenColour(const QColor& colour) = 0;
    virtual void drawText(int x, int y, const QString& text) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    // Width and height in pixels of text in the current font.
    virtual int textWidth(const QString& text) const = 0;
    virtual int textHeight(const QString& text) const = 0;
};

// The Qt font a page font stands for: the family as named (font substitutions resolve "宋体"), the size in
// whole pixels at 96 pixels per inch (10 points: 13 pixels, 14 points: 19), as the page was designed.
QFont pageQFont(const PageFont& font);

// A white page image of 684 x 386 pixels at 96 pixels per inch.
QImage blankPageImage();

// Paints through a painter whose units are page pixels (the caller places and scales the page on its
// device). Pixels: the device is a raster of page pixels (the page image), each line one pixel exactly as
// the screen shows it. Vector: any other device (a PDF, a printer): lines are one page pixel wide and cover
// the same pixels, texts stay texts. Texts are placed by the page's own measurements at 96 pixels per inch
// whatever the device. The painter must outlive the canvas.
class PainterPageCanvas : public PageCanvas {
public:
    enum class Device { Pixels, Vector };
    PainterPageCanvas(QPainter& painter, Device device);
    ~PainterPageCanvas() override;

    void setFont(const PageFont& font) override;
    void setTextColour(const QColor& colour) override;
    void setPenColour(const QColor& colour) override;
    void drawText(int x, int y, const QString& text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    int textWidth(const QString& text) const override;
    int textHeight(const QString& text) const override;

private:
    QPainter& painter_;
    Device device_;
    QFont font_;
    QColor textColour_ = Qt::black;
    QColor penColour_ = Qt::black;
};

// The painter of a page image, a base of ImagePageCanvas so that it is begun before the canvas uses it.
struct ImagePainter {
    explicit ImagePainter(QImage& image) : imagePainter(&image) {}
    QPainter imagePainter;
};

// Paints onto a page image. The image must outlive the canvas.
class ImagePageCanvas : private ImagePainter, public PainterPageCanvas {
public:
    explicit ImagePageCanvas(QImage& image);
    ~ImagePageCanvas() override;
};

// Records every drawing call with the state it draws in; measures exactly as the image canvas does.
class RecordingPageCanvas : public PageCanvas {
public:
    struct Call {
        enum class Type { Text, Line };
        Type type = Type::Text;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // a text uses (x1, y1)
        QString text;
        PageFont font; // text
        QColor colour; // the text colour or the pen colour
        bool operator==(const Call&) const = default;
        // One line of a reference file: text 500 20 "启明科技制作" default #000000
        //                                   line 20 100 650 100 #000000
        QString toString() const;
    };

    void setFont(const PageFont& font) override;
    void setTextColour(const QColor& colour) override { textColour_ = colour; }
    void setPenColour(const QColor& colour) override { penColour_ = colour; }
    void drawText(int x, int y, const QString& text) override;
    void drawLine(int x1, int y1, int x2, int y2) override;
    int textWidth(const QString& text) const override;
    int textHeight(const QString& text) const override;

    const QList<Call>& calls() const { return calls_; }
    // The calls as reference-file lines.
    QStringList lines() const;
    // The text calls drawing exactly this text.
    QList<Call> textCalls(const QString& text) const;
    QList<Call> lineCalls() const;

private:
    QList<Call> calls_;
    PageFont pageFont_;
    QFont font_;
    QColor textColour_ = Qt::black;
    QColor penColour_ = Qt::black;
};
