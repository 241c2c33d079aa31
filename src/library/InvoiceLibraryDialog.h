#pragma once

#include <QDateEdit>
#include <QDialog>

#include <functional>

#include "invoice/Invoice.h"

#include "library/LibraryFigures.h"
#include "library/LibrarySearch.h"

class LibraryBatchPrint;
class LibraryCounter;
class LibraryModel;
class Prompter;
class Database;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPagedPaintDevice;
class QProgressBar;
class QPushButton;
class QTableView;
class VoidedInvoicesDialog;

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
    InvoiceLibraryDialog(Database& data, Prompter& prompter, QWidget* parent = nullptr);
    ~InvoiceLibraryDialog() override;

    LibraryModel* model() const { return model_; }
    bool isCounting() const;
    // The table now listed (one of the kinds' tables).
    const QString& listedTable() const { return listedTable_; }
    // The list row last clicked, counted as the grid counts (1 is the first data row); 0 when none.
    int selectedRow() const { return selectedRow_; }
    // Draws the whole list onto device (the default printer for the print button); returns the number of
    // pages.
    int printList(QPagedPaintDevice& device);
    // Batch printing of invoices from the list (the list's context menu).
    LibraryBatchPrint* batchPrint() const { return batchPrint_; }
    // Writes the list as now searched to path, as an Excel workbook (.xlsx) or as CSV by its extension,
    // showing progress with a Cancel button; a cancelled or failed export leaves no file and says why.
    // True when the file was written.
    bool exportList(const QString& path);
    // Runs the save dialog of the export; returns the chosen name, empty when cancelled. Tests replace it.
    std::function<QString()> chooseExportFile;
    // The window of voided invoices (查看废票); null until first opened.
    VoidedInvoicesDialog* voidedWindow() const { return voidedWindow_; }

signals:
    // A voided invoice chosen in 查看废票 to be shown on the main window's form; the window has closed.
    void voidedInvoiceChosen(const Invoice& invoice);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSearchRow();
    void buildList();
    void buildManagementRow();

    // What the operator asks for.
    void listFirstKind();
    void listKind(int index);
    void findByNumber();
    void findByName();
    void findByDates();
    void listWholeTable();
    void switchEditing();
    void voidClickedInvoice();
    void showVoidedInvoices();
    void printToDefaultPrinter();
    void exportToChosenFile();
    // row in grid coordinates: row 0 is the heading row, 1 the first data row.
    void rememberClickedRow(int row);

    // Lists the search's rows of the listed table and counts them. A query the database refuses falls back
    // to the full listing once; when that fails too, the list stays empty and the operator is told.
    void list(const LibrarySearch& search);
    void fallBackToWholeTable(const LibrarySearch& failed, const QString& error);
    const Kind& listedKind() const;
    bool openListing(const LibrarySearch& search, QString& error);
    void startCount(const LibrarySearch& search);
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

    Database& data_;
    Prompter& prompter_;
    VoidedInvoicesDialog* voidedWindow_ = nullptr;
    LibraryModel* model_ = nullptr;
    LibraryCounter* counter_ = nullptr;
    LibraryBatchPrint* batchPrint_ = nullptr;

    QComboBox* kindBox = nullptr;
    QLineEdit* findNumberBox = nullptr;
    QCheckBox* nameContainsBox = nullptr;
    QLineEdit* findNameBox = nullptr;
    QTableView* listView = nullptr;
    LibraryDateEdit* fromDateBox = nullptr;
    LibraryDateEdit* toDateBox = nullptr;
    QLineEdit* totalBox = nullptr; // 总共金额
    QLineEdit* countBox = nullptr; // 发票份数
    QPushButton* editButton = nullptr;
    QProgressBar* countingBar = nullptr; // shown while a listing is being counted

    QString listedTable_;
    // Every query the operator runs forgets the clicked row, so a void acts only on a row clicked in the
    // list as it is shown. The clicked row is remembered by its ID as well: when the list's rows change under
    // it (read again after another desk's changes), selectedRow_ follows that row, or becomes 0 when it is
    // gone.
    int selectedRow_ = 0;
    qint64 selectedId_ = -1; // the ID of the row selectedRow_ names; -1 when none
};
