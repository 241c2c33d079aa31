#pragma once

#include <QDialog>

#include "data/AuditTrail.h"

class Database;
class PagedListModel;
class Prompter;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableView;
struct AppState;

// The audit trail (操作日志), newest first, narrowed by date range, operator, action and invoice number,
// and written to CSV. Administrators only: the main window opens it for them alone, and the window lists
// nothing for anyone else.
class AuditTrailDialog : public QDialog {
    Q_OBJECT
public:
    AuditTrailDialog(const AppState& state, Database& data, Prompter& prompter, QWidget* parent = nullptr);

    PagedListModel* model() const { return model_; }
    // The filter as the boxes now say.
    AuditTrail::Filter filter() const;
    // Lists the entries of the filter from the newest.
    void search();
    // Writes the entries of the filter to path as CSV; false (after telling the operator) on failure.
    bool exportCsv(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseCsvFile();

    const AppState& state_;
    Database& data_;
    Prompter& prompter_;
    PagedListModel* model_ = nullptr;
    QCheckBox* fromBox = nullptr;
    QDateEdit* fromDate = nullptr;
    QCheckBox* toBox = nullptr;
    QDateEdit* toDate = nullptr;
    QComboBox* operatorBox = nullptr;
    QComboBox* actionBox = nullptr;
    QLineEdit* numberBox = nullptr;
    QTableView* listView = nullptr;
};
