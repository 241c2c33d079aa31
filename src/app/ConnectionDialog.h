#pragma once

#include <QDialog>

class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// Edits a connection string field by field: provider, database file or server host and port, database,
// user and password, with a button that tries the connection. connectionString() is the whole string,
// password included.
class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    // initial: the string to start from (ignored when it cannot be read); appDir: the program's directory,
    // against which a relative database file is taken.
    ConnectionDialog(const QString& initial, const QString& appDir, Prompter& prompter,
                     QWidget* parent = nullptr);

    QString connectionString() const;
    // Tries to open the connection now described; reports the outcome in a box. True when it opened.
    bool testConnection();

private:
    void showProviderRows();

    QComboBox* providerBox = nullptr; // "SQLite", "PostgreSQL"
    QLineEdit* fileBox = nullptr;
    QToolButton* browseButton = nullptr;
    QLineEdit* hostBox = nullptr;
    QSpinBox* portBox = nullptr; // 0: the server's default
    QLineEdit* databaseBox = nullptr;
    QLineEdit* userBox = nullptr;
    QLineEdit* passwordBox = nullptr;
    QPushButton* testButton = nullptr;

    QString appDir_;
    Prompter& prompter_;
    QList<QWidget*> sqliteRows_;
    QList<QWidget*> serverRows_;
};
