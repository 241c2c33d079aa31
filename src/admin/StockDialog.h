#pragma once

#include <QDialog>

class Database;
class Prompter;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Paper invoice stock ("发票号段"): the ranges of numbered forms received for each kind, and for each range
// how many numbers were used, voided and are left, and the gaps. An administrator records a new range here.
class StockDialog : public QDialog {
    Q_OBJECT
public:
    // operatorName is recorded with each range added; only an administrator adds ranges.
    StockDialog(Database& data, Prompter& prompter, const QString& operatorName, bool administrator,
                QWidget* parent = nullptr);

    // Shows the report of the kind at index (in the kinds table's order).
    void showKind(int index);

public slots:
    void addRange(); // 登  记

private:
    Database& data_;
    Prompter& prompter_;
    QString operatorName_;
    QComboBox* kindBox = nullptr;
    QTableWidget* reportTable = nullptr;
    QLineEdit* firstNumberBox = nullptr;
    QLineEdit* lastNumberBox = nullptr;
    QPushButton* addButton = nullptr;
};
