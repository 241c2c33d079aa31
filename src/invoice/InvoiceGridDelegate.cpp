/*
 * Paints and edits the invoice grid's cells. Rich-text cells are laid out as HTML. Other cells get
 * the default painting without selection or focus, then paintSlots draws the kind's digit headings
 * or slotted amounts, then a dotted focus frame. createEditor picks a validator or mask from
 * EditingRules using the area's base cell and records the open editor. eventFilter passes typed
 * keys and input-method text through keyFilter before normal delegate handling.
 */
#include "invoice/InvoiceGridDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTextDocument>

#include "common/AppState.h"
#include "invoice/EditingRules.h"
#include "invoice/InvoiceGridModel.h"
#include "invoice/Money.h"

using namespace Qt::StringLiterals;

// kind_ is a callback, so the delegate follows whichever kind the form currently shows. An unset
// callback or a null result means no slots are painted and editors are plain text.
InvoiceGridDelegate::InvoiceGridDelegate(const InvoiceGrid& grid, std::function<const Kind*()> kind,
                                         QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid), kind_(std::move(kind)) {}

int InvoiceGridDelegate::slotWidth(const QFontMetrics& metrics) {
    return metrics.horizontalAdvance(u"4"_s) + 8;
}

void InvoiceGridDelegate::paintSlots(QPainter& painter, const Kind& kind, const InvoiceGrid& grid, int col,
                                     int row, const QRect& rect, const QColor& background) {
    // Right and bottom edges exclusive, as the slots are counted from the right edge.
    const int top = rect.top();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    const int w = slotWidth(painter.fontMetrics());
    // Centres a band one slot width tall: a 30 px cell with w = 15 gives textTop = top + 7.
    const int textTop = top + (bottom - top - w) / 2;
    // The last two slots hold the decimals, so the rule of slot 3 is the boundary where the
    // decimal point falls.
    auto ruleColour = [](int slot) { return slot == 3 ? DecimalRuleColour : RuleColour; };
    // Empty text draws nothing, so an empty slot shows only its rule.
    auto writeAt = [&](int left, const QString& text) {
        if (text.isEmpty())
            return;
        painter.setPen(Qt::black);
        painter.drawText(QRect(left, textTop, 4 * w, 4 * w), Qt::AlignLeft | Qt::AlignTop, text);
    };
    auto rule = [&](int x, int slot) {
        painter.setPen(QPen(ruleColour(slot), 1));
        painter.drawLine(x, top, x, bottom - 1);
    };

    // Pen changes stay inside save/restore, so the caller's painter state is unchanged afterwards.
    painter.save();
    if (kind.headingArea == CellRef{col, row}) {
        const QString& headings = AppText::DigitHeadings;
        // Twelve positions of two bytes each: two blanks, then 亿 ... 分; position 1 is the last.
        const qsizetype n = headings.size() - 1;
        for (int i = 1; i <= n; ++i) {
            const QString h = i == n ? QString() : QString(headings.at(headings.size() - i));
            // x moves one slot width left per position; each rule sits just left of x, and
            // position 1 gets none.
            const int x = right - i * w + 12;
            writeAt(x - w, h);
            if (i != 1)
                rule(x - 2, i);
        }
    } else if (kind.amountRange.contains(col, row)) {
        QString digits = grid.text(col, row);
        if (!digits.isEmpty()) {
            const auto amount = Money::parse(digits);
            // Text that is not a number shows empty slots; the totals rule reports it.
            digits = amount ? amount->toFixed2() : QString();
            // Drops the point: "1234.5" becomes "1234.50" and then "123450", which fills slots 1
            // to 6 from the right. With no point, nothing is removed.
            digits.remove(digits.indexOf(u'.'), digits.contains(u'.') ? 1 : 0);
        }
        // Covers the plain text that the default paint already drew, so only the slotted digits
        // remain.
        painter.fillRect(rect, background);
        // Only the last Slots characters are drawn; any further to the left are not shown.
        for (int i = 1; i <= Slots; ++i) {
            const QString d = i <= digits.size() ? QString(digits.at(digits.size() - i)) : QString();
            const int x = right - (i - 1) * w;
            writeAt(x - w + 1, d);
            if (i != 1)
                rule(x - 4, i);
        }
    }
    painter.restore();
}

void InvoiceGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const int col = index.column(), row = index.row();
    const QVariant bg = index.data(Qt::BackgroundRole);
    // Uses the model's cell colour, or the palette's base colour when the grid gives none.
    const QColor background = bg.isValid() ? bg.value<QColor>() : option.palette.color(QPalette::Base);
    if (index.data(InvoiceGridModel::RichTextRole).toBool()) {
        painter->save();
        painter->fillRect(option.rect, background);
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(option.font);
        document.setHtml(index.data(Qt::DisplayRole).toString());
        // Wraps the HTML to the cell width before measuring its height for centring: a 20 px
        // document in a 40 px cell gives y = top + 10.
        document.setTextWidth(option.rect.width());
        const int y =
            option.rect.top() + (option.rect.height() - static_cast<int>(document.size().height())) / 2;
        painter->translate(option.rect.left(), y);
        // The painter is translated, so the cell's top here is option.rect.top() - y; the clip
        // keeps tall HTML inside the cell.
        painter->setClipRect(QRect(0, option.rect.top() - y, option.rect.width(), option.rect.height()));
        document.drawContents(painter);
        painter->restore();
        return;
    }
    QStyleOptionViewItem opt(option);
    // The grid shows no selection colour over the form's own colours, only the focus of the current cell.
    opt.state &= ~QStyle::State_Selected;
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    if (const Kind* kind = kind_ ? kind_() : nullptr) {
        painter->save();
        // slotWidth measures with the painter's font, so the font is set to the cell's font first.
        painter->setFont(option.font);
        paintSlots(*painter, *kind, grid_, col, row, option.rect, background);
        painter->restore();
    }
    // The unmodified option still carries focus; the frame is drawn last, over the slots, and is
    // shrunk by 1 px so the pen stays inside.
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setPen(QPen(QColor(0, 0, 0x80), 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QWidget* InvoiceGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(option.font);
    if (const Kind* kind = kind_ ? kind_() : nullptr) {
        // The editor opens on an area; its base cell decides (a covered cell of the date area too).
        const CellRef base = grid_.baseCell(index.column(), index.row());
        switch (EditingRules::editorFor(*kind, base.col, base.row)) {
        case EditingRules::Editor::Numeric:
            // An optional leading minus followed by digits: "-12" is accepted, "1.5" is rejected.
            editor->setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?[0-9]*"_s), editor));
            break;
        case EditingRules::Editor::Date:
            // Four digits for the year, two for the month and the day; unfilled positions read as blanks.
            editor->setInputMask(u"0000-00-00;_"_s);
            break;
        case EditingRules::Editor::Text:
            break;
        }
    }
    // openEditor_ is a QPointer, so editing() turns false once the editor is destroyed; it is
    // mutable because createEditor is const.
    openEditor_ = editor;
    return editor;
}

QString InvoiceGridDelegate::editorText(const QLineEdit* editor) {
    if (editor->inputMask().isEmpty())
        return editor->text();
    // Masked text is read from the display, so every unfilled position stays in place as a space,
    // for example "12__-__-__" becomes "12  -  -  ".
    QString text = editor->displayText();
    text.replace(u'_', u' ');
    return text;
}

void InvoiceGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    const QString text = index.data(Qt::EditRole).toString();
    // Sets the text only when it differs, because setText would move the cursor of an open editor
    // during a refresh.
    if (editorText(line) != text)
        line->setText(text);
}

void InvoiceGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, editorText(line), Qt::EditRole);
}

// The delegate receives its editors' events as their event filter; returning true swallows the
// event.
bool InvoiceGridDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor && event->type() == QEvent::KeyPress && keyFilter) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QChar typed = EditingRules::typedCharacter(*key);
        // The rule sees the text typed so far, before this key.
        if (!typed.isNull() && !keyFilter(typed, editorText(editor)))
            return true;
    }
    // Text from an input method goes through the same rule, character by character.
    if (editor && event->type() == QEvent::InputMethod && keyFilter &&
        EditingRules::filterCommittedText(editor, *static_cast<QInputMethodEvent*>(event), editorText(editor),
                                          keyFilter))
        return true;
    // Keys that pass the filter, such as Tab, Enter and Escape, get the default commit and close
    // handling.
    return QStyledItemDelegate::eventFilter(watched, event);
}
