#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

#include "invoice/InvoiceGrid.h"
#include "invoice/Kinds.h"

class QLineEdit;
class QPainter;

// Paints and edits the cells of the invoice grid: the credit row as rich text, the digit-position headings
// over the amounts and the amounts themselves digit by digit in ruled slots; the numeric editor and the
// date mask; every key typed into an editor goes through the form's key rule first.
class InvoiceGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static inline const QColor DecimalRuleColour{0xC8, 0x80, 0x37};
    static inline const QColor RuleColour{0x84, 0x82, 0x84};
    static constexpr int Slots = 12;

    InvoiceGridDelegate(const InvoiceGrid& grid, std::function<const Kind*()> kind,
                        QObject* parent = nullptr);

    // Asked for every character typed into an open editor, with the editor's text before the key; false
    // drops the key.
    std::function<bool(QChar key, const QString& editorText)> keyFilter;

    // An editor of this delegate is open.
    bool editing() const { return !openEditor_.isNull(); }
    // True once for the editor this delegate opened last, when it closes.
    bool takeOpenEditor(QWidget* editor) {
        if (editor != openEditor_)
            return false;
        openEditor_ = nullptr;
        return true;
    }

    // The slot width: the width of "4" in the font, plus 8 pixels.
    static int slotWidth(const QFontMetrics& metrics);
    // Draws what the kind adds to the area whose base cell is (col, row), after the area's own background and
    // text are drawn: the digit headings, or the amount digit by digit. rect is the whole area inside its
    // grid lines; background is the area's colour. Any other area is left alone. Paints equally onto a widget
    // or an image.
    static void paintSlots(QPainter& painter, const Kind& kind, const InvoiceGrid& grid, int col, int row,
                           const QRect& rect, const QColor& background);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString editorText(const QLineEdit* editor);
    const InvoiceGrid& grid_;
    std::function<const Kind*()> kind_;
    mutable QPointer<QWidget> openEditor_;
};
