#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

#include "library/LibrarySearch.h"
#include "print/BatchPlan.h"

class BatchPrintDialog;
class Database;
class Prompter;
class QTableView;

// The library's batch printing: the list's context menu prints the selected invoices, or every invoice of
// the current search, as one job (BatchPrintDialog). The last batch is remembered: asking again for the same
// invoices goes on where a cancelled batch stopped, so nothing is printed twice.
class LibraryBatchPrint : public QObject {
    Q_OBJECT
public:
    LibraryBatchPrint(QTableView* list, Database& db, Prompter& prompter, std::function<const Kind&()> kind,
                      std::function<LibrarySearch()> search);

    // The program's directory (its Config.Ini holds the printers' calibrations); the program's own by
    // default.
    QString appDir;
    // The invoices of the selected rows, by number, each once, in list order.
    QStringList selectedNumbers() const;
    // The batch being printed or last printed.
    const BatchPlan& plan() const { return plan_; }
    // Runs before the batch window is shown (tests set its printer and press its buttons here).
    std::function<void(BatchPrintDialog&)> showing;

public slots:
    void printSelected();
    void printSearch();

private:
    void printBatch(const QStringList& numbers);

    QTableView* list_;
    Database& db_;
    Prompter& prompter_;
    std::function<const Kind&()> kind_;
    std::function<LibrarySearch()> search_;
    BatchPlan plan_;
};
