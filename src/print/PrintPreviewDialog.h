#pragma once

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

#include "print/InvoicePage.h"

class PreviewPrinterBar;
class Prompter;
class QFileDialog;
class QLabel;
class QMenu;
class QPrinter;
class QScrollArea;
class QToolButton;

// The print preview: shows the invoice page at its natural size and prints it or saves it as a picture.
// The controls of a report previewer are there, but the page is always the one invoice page, so page
// navigation and zoom are disabled or do nothing. Closing the window, by any way, frees it.
class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreviewDialog(Prompter& prompter, QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    // The page shown: a white 684 x 386 page until something is drawn. After drawing into it, call
    // pageChanged() so that the window shows it.
    QImage& page() { return page_; }
    void setPage(const QImage& page);
    void pageChanged();
    // Shows the invoice as the printer chosen in the printer row will print it (its mode and calibration from
    // appDir's Config.Ini), and prints it with that printer's calibration. Throws PageAmountError.
    void setInvoice(const Invoice& invoice, const PageTexts& texts, const QString& appDir);

    // The save dialog, set up as the window uses it.
    QFileDialog* makeSaveDialog();

    // What the window asks of the platform; tests replace them.
    std::function<QString()> chooseSaveFile; // the file chosen in the save dialog, empty when cancelled
    std::function<bool()> hasPrinter;        // whether any printer is installed
    std::function<bool(QPrinter&)>
        choosePrinter; // runs the print dialog on the printer; false when cancelled

public slots:
    void savePageAs();
    void printPage();

private:
    void drawInvoice();

    Prompter& prompter_;
    QImage page_;
    std::optional<Invoice> invoice_;
    PageTexts texts_;
    QString appDir_;

    QToolButton* saveButton = nullptr; // 保存为...; the menu's 保存为 presses it
    QScrollArea* pageArea = nullptr;
    QLabel* pageView = nullptr;
    QMenu* pageMenu = nullptr; // the page's context menu
    PreviewPrinterBar* printerBar = nullptr;
};
