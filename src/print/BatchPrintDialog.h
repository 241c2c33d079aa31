#pragma once

#include <QDialog>

#include <functional>

#include "print/BatchPlan.h"

class Database;
class Prompter;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

// 批量打印: prints the invoices of a batch plan that are not printed yet as one job on the chosen printer,
// one invoice per page with the printer's calibration and mode, with a progress bar and Cancel. A cancel
// sends the pages drawn so far and the plan remembers them, so printing again goes on from the next invoice;
// a printer that goes away stops the batch and the message says which invoices were printed.
class BatchPrintDialog : public QDialog {
    Q_OBJECT
public:
    BatchPrintDialog(Database& db, Prompter& prompter, const QString& appDir, BatchPlan& plan,
                     QWidget* parent = nullptr);

    QString printer() const;
    void setPrinter(const QString& name);
    bool isPrinting() const { return printing_; }

    // Called after each page is drawn into the job (tests press Cancel here).
    std::function<void(int printedSoFar)> progressed;

public slots:
    void print();
    void cancel();
    // Escape and the close box: cancel a running batch first.
    void reject() override;

private:
    void showPlan();

    Database& db_;
    Prompter& prompter_;
    QString appDir_;
    BatchPlan& plan_;
    bool printing_ = false;
    bool cancelRequested_ = false;

    QComboBox* printerBox = nullptr;
    QLabel* planLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
