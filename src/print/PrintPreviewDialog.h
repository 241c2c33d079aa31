#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class Prompter;
class QAction;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

// The print preview: shows the invoice page at its natural size and prints it or saves it as a picture.
// The controls of a report previewer are there, but the page is always the one invoice page, so page
// navigation and zoom are disabled or do nothing. Closing the window, by any way, frees it.
class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreviewDialog(Prompter& prompter, QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    // Image1's picture: a white 684 x 386 page until something is drawn. After drawing into it, call
    // pageChanged() so that the window shows it.
    QImage& page() { return page_; }
    void setPage(const QImage& page);
    void pageChanged();

    // The save dialog dlogSave, set up as the window uses it.
    QFileDialog* makeSaveDialog();

    // What the window asks of the platform; tests replace them.
    std::function<QString()> chooseSaveFile;      // the file chosen in dlogSave, empty when cancelled
    std::function<bool()> hasPrinter;             // whether any printer is installed
    std::function<bool(QPrinter&)> choosePrinter; // runs PrintDialog1 on the printer; false when cancelled

    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Page1 = nullptr;
    QAction* First1 = nullptr;
    QAction* Previous1 = nullptr;
    QAction* Next1 = nullptr;
    QAction* Last1 = nullptr;
    QAction* GotoPage1 = nullptr;
    QMenu* Zoom1 = nullptr;
    QAction* In1 = nullptr;
    QAction* Out1 = nullptr;
    QAction* Page2 = nullptr;
    QAction* PageWidth1 = nullptr;

    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr; // 打开
    QToolButton* ToolButton2 = nullptr; // 保存为...
    QToolButton* ToolButton3 = nullptr; // 打印
    QToolButton* ToolButton5 = nullptr; // 第一页
    QToolButton* ToolButton6 = nullptr; // 上一页
    QToolButton* ToolButton7 = nullptr; // 下一页
    QToolButton* ToolButton8 = nullptr; // 最后一页
    QLabel* Panel1 = nullptr;
    QLineEdit* PageEdit = nullptr;
    QLabel* PageLabel = nullptr;
    QToolButton* ToolButton11 = nullptr; // 缩小
    QToolButton* ToolButton12 = nullptr; // 放大
    QToolButton* ToolButton13 = nullptr; // 适应到宽度
    QToolButton* ToolButton14 = nullptr; // 适应到页面
    QLabel* Panel3 = nullptr;
    QLineEdit* ZoomEdit = nullptr;
    QLabel* Panel2 = nullptr;
    QToolButton* ToolButton15 = nullptr; // 退出

    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* In2 = nullptr;
    QAction* Out2 = nullptr;
    QStatusBar* sbarMain = nullptr;
    QTimer* PreviewTimer = nullptr;

public slots:
    void SavePageAs(); // ToolButton2Click
    void SaveAs1Click();
    void PrintPage(); // ToolButton3Click
    void ToolButton15Click();
    void Exit1Click();

private:
    Prompter& prompter_;
    QImage page_;
};
