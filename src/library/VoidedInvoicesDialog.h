#pragma once

#include <QDialog>

#include "invoice/Invoice.h"
#include "invoice/Kinds.h"
#include "storage/VoidArchive.h"

class Database;
class LibraryDateEdit;
class PagedListModel;
class Prompter;
class QComboBox;
class QLineEdit;
class QTableView;

// 查看废票: the voided invoices of one kind, latest void first, searched by number or by a range of invoice
// dates as the library searches; the chosen one can be shown on the main window's form (read-only, printed
// only with the void mark) and the list written to CSV.
class VoidedInvoicesDialog : public QDialog {
    Q_OBJECT
public:
    VoidedInvoicesDialog(Database& data, Prompter& prompter, QWidget* parent = nullptr);

    PagedListModel* model() const { return model_; }
    // Lists every voided invoice of kind.
    void listKind(const Kind& kind);
    const Kind& listedKind() const;
    // The search as the boxes now say.
    VoidArchive::VoidSearch search() const;
    void findByNumber();
    void findByDates();
    void listAll();
    // Shows the invoice of the selected row: sends showRequested and closes. Tells the operator when no row
    // is selected.
    void showSelected();
    bool exportCsv(const QString& path);

signals:
    // An archived invoice to be shown read-only on the main window's form.
    void showRequested(const Invoice& invoice);

private:
    void list(const VoidArchive::VoidSearch& search);
    void chooseCsvFile();

    Database& data_;
    Prompter& prompter_;
    PagedListModel* model_ = nullptr;
    VoidArchive::VoidSearch listed_;
    QComboBox* kindBox = nullptr;
    QLineEdit* numberBox = nullptr;
    LibraryDateEdit* fromDateBox = nullptr;
    LibraryDateEdit* toDateBox = nullptr;
    QTableView* listView = nullptr;
};
