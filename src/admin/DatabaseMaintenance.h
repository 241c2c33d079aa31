#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Database;

// Backup, restore and compaction of the embedded database file data/BKdata.mdb in the program's directory.
// Copies are made with SQLite's online backup, so a copy of the live database is consistent even while rows
// are being written; every file is written under a temporary name beside its destination and renamed into
// place only when it is complete and verified. Nothing here opens the database file other than through
// SQLite: on Linux, closing any descriptor of a file drops every lock the process holds on it, so a second
// descriptor would let another program write into the middle of a copy.
//
// The database file and every file restored or compacted into its place are kept in the rollback-journal
// mode: there every commit changes the file's change counter, which the compaction relies on.
//
// Each run keeps its temporary files locked while it goes on; a run removes the temporary files that an
// earlier run of the same operation, killed or failed, left behind.
class DatabaseMaintenance {
public:
    // live is the program's connection: it is closed while the database file is replaced and reopened from
    // connectionString afterwards. When it does not use the database file (a PostgreSQL server), it is left
    // alone. connectionString names the database the program uses; empty when none is configured (the
    // companion without Config.Ini), which means the database file.
    DatabaseMaintenance(Database& live, const QString& connectionString, const QString& appDir);

    // How far a backup, restore or compaction has come, in percent (0 to 100), called after each step of
    // its copies (on the thread the operation runs on). Returning false cancels the operation: it stops
    // before anything is replaced and leaves every file as it was, and its error says it was cancelled.
    using Progress = std::function<bool(int percent)>;
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    // Whether the last operation stopped because progress asked it to.
    bool cancelled() const { return cancelled_; }
    // The pages a copy takes per step while progress is reported (the whole database in one step without).
    void setPagesPerStep(int pages) { pagesPerStep_ = pages; }

    // The database file: appDir + "data/BKdata.mdb".
    static QString databaseFile(const QString& appDir);
    QString databaseFile() const { return file_; }
    // Whether the live connection works on the database file.
    bool liveUsesFile() const;
    // Whether the connection string names the database file: restore and compaction act only on the
    // database the program uses. False with error saying so otherwise.
    bool connectedToFile(QString& error) const;

    // Whole kilobytes, the remainder dropped (1,535 bytes are 1 KB).
    static qint64 kilobytes(qint64 bytes) { return bytes / 1024; }
    // The size of the file in whole kilobytes, taken without opening it; false with error when it is
    // missing or unreadable.
    static bool fileKilobytes(const QString& path, qint64& kb, QString& error);

    // Checks that path is an SQLite database that holds the program's six tables and passes a quick
    // integrity check. Opens it read-only.
    static bool checkDatabase(const QString& path, QString& error);
    // Checks that path may be restored: complete, a full integrity check, the six tables with the columns
    // the program's schema gives them (names compared without regard to case), and no triggers or views.
    // Opens it read-only. The error names what is wrong.
    static bool checkRestorable(const QString& path, QString& error);

    // Writes a consistent copy of the database to target, replacing an existing file. Asks nothing. A
    // journal left by a crashed writer is rolled back first.
    bool backup(const QString& target, QString& error);

    // Replaces the database by the database in source, after checkRestorable(). A sound database file is
    // written over in one transaction, so that another program that has it open goes on with the restored
    // database; a missing or unreadable one is replaced by renaming. The previous content is kept until the
    // restored database opens; on any failure it is put back and nothing has changed. Refused unless
    // connectedToFile().
    bool restore(const QString& source, QString& error);

    // Closes the live connection when it uses the database file (remembering to reopen it).
    void release();
    // Reopens the connection closed by release(); true when there is nothing to reopen.
    bool reopen(QString& error);

    // Compacts the database: VACUUM INTO a temporary file beside it, checks the copy (integrity, the six
    // tables, the same number of rows in each) and writes it over the original in one transaction, so that
    // another program that has the file open sees the compacted database rather than writing on into a
    // replaced file. Refused when anything is committed to the database between the copy and its writing
    // back, and unless connectedToFile(). Releases the live connection first (unless release() ran
    // already); the caller reopens it. On failure the original file is untouched.
    bool compact(QString& error);

private:
    // Writes the checked copy incoming over the sound database file (restore's usual way).
    bool restoreInPlace(const QString& incoming, bool wasLive, QString& error);

    Database& live_;
    QString connectionString_;
    QString appDir_;
    QString file_;
    Progress progress_;
    bool cancelled_ = false;
    int pagesPerStep_ = 256;
    bool released_ = false;    // the live connection was closed by release()
    bool releaseDone_ = false; // release() has run since the last reopen
};
