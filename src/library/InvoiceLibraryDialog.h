#pragma once

#include <QDateEdit>
#include <QDialog>

#include "library/LibraryQuery.h"

struct AppState;
class LibraryCounter;
class LibraryModel;
class Prompter;
class Database;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QProgressBar;
class QPushButton;
class QTableView;

// A date editor that can also be empty (shown blank): an empty editor leaves its end of a date range open.
// Delete empties it; clicking, typing a digit or stepping an empty editor starts from today.
class LibraryDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit LibraryDateEdit(QWidget* parent = nullptr);
    bool isEmpty() const { return date() == minimumDate(); }
    // The date, or an invalid date when empty.
    QDate value() const { return isEmpty() ? QDate() : date(); }
    void setValue(const QDate& date) { setDate(date.isValid() ? date : minimumDate()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void stepBy(int steps) override;
};

// The invoice library: lists the stored rows of one kind's table, searches them by number, customer name or
// date range, shows how many invoices the list holds and their total, edits rows in place, voids an invoice
// and prints the list. One instance is made on first use and shown modally many times.
class InvoiceLibraryDialog : public QDialog {
    Q_OBJECT
public:
    InvoiceLibraryDialog(AppState& state, Database& data, Prompter& prompter, QWidget* parent = nullptr);
    ~InvoiceLibraryDialog() override;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* AdvComboBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* AdvEdit1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* AdvEdit2 = nullptr;
    QTableView* DBAdvGrid1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label4 = nullptr;
    LibraryDateEdit* cxDateEdit1 = nullptr;
    QLabel* Label5 = nullptr;
    LibraryDateEdit* cxDateEdit2 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* cxTextEdit1 = nullptr; // 总共金额
    QLabel* Label7 = nullptr;
    QLineEdit* cxTextEdit2 = nullptr;     // 发票份数
    QPushButton* cxButton19 = nullptr;    // 查  询
    QPushButton* cxButton7 = nullptr;     // 刷  新
    QPushButton* cxButton3 = nullptr;     // 打  印
    QPushButton* cxButton21 = nullptr;    // 关  闭
    QPushButton* cxButton2 = nullptr;     // 修  改 / 只  读
    QPushButton* cxButton9 = nullptr;     // 作  废
    QPushButton* cxButton4 = nullptr;     // 查看废票
    QPushButton* cxButton6 = nullptr;     // 关  于
    QProgressBar* ProgressBar1 = nullptr; // shown while a listing is being counted

    // The table now listed (one of the kinds' tables).
    QString LibraryTable;
    // The list row last clicked, counted as the grid counts (1 is the first data row); 0 when none. Every
    // query the operator runs forgets it, so a void acts only on a row clicked in the list as it is shown.
    // The clicked row is remembered by its ID as well: when the list's rows change under it (read again
    // after another desk's changes), SelectedRow follows that row, or becomes 0 when it is gone.
    int SelectedRow = 0;

    LibraryModel* model() const { return model_; }
    bool isCounting() const;
    const LibraryFigures& figures() const { return figures_; }

    // Lists the search's rows of LibraryTable and counts them. A query the database refuses falls back to the
    // full listing once; when that fails too, the list stays empty and the operator is told.
    void RunLibraryQuery(const LibrarySearch& search);
    // Draws the whole list onto device (the default printer in cxButton3Click); returns the number of pages.
    int printList(QPagedPaintDevice& device);

public slots:
    void FormShow();
    void AdvComboBox1Change(int index);
    void AdvEdit1Enter();
    void AdvEdit2Enter();
    void cxButton19Click();
    void cxButton7Click();
    void cxButton2Click();
    void cxButton9Click();
    void cxButton3Click();
    void cxButton21Click();
    // row and column in grid coordinates: row 0 is the heading row, column 0 the indicator column.
    void DBAdvGrid1ClickCell(int row, int column);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Kind& libraryKind() const;
    bool openListing(const LibrarySearch& search, QString& error);
    QString countingConnection();
    void countHere();
    void countProgress(const LibraryFigures& soFar);
    void countFinished(const LibraryFigures& figures);
    void countFailed(const QString& message, bool noConnection);
    void listingFailed(const QString& message);
    void showFigures(const LibraryFigures& figures, bool counting);
    void forgetSelection();
    void followSelection();
    void countAgain();
    void listAgain();

    AppState& state_;
    Database& data_;
    Prompter& prompter_;
    LibraryModel* model_ = nullptr;
    LibraryCounter* counter_ = nullptr;
    LibraryFigures figures_;
    qint64 selectedId_ = -1; // the ID of the row SelectedRow names; -1 when none
};
