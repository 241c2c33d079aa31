#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A read-only list read a page at a time by key (keyset paging, newest first): opening reads one page, and
// scrolling to the end reads the next, so a list of a million entries opens as fast as a short one.
class PagedListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 200;

    struct Row {
        qint64 key = 0; // the next page starts below the last row's key
        QStringList texts;
    };
    // Reads at most limit rows with keys below beforeKey (from the top when empty). Throws DbError.
    using Fetch = std::function<std::vector<Row>(std::optional<qint64> beforeKey, int limit)>;

    explicit PagedListModel(const QStringList& headings, QObject* parent = nullptr);

    // Lists from the top: reads the first page at once. Throws DbError; the list is then empty.
    void open(Fetch fetch);
    void clear();
    qint64 key(int row) const;
    QString text(int row, int column) const;
    bool isComplete() const { return complete_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void fetchFailed(const QString& message);

private:
    QStringList headings_;
    Fetch fetch_;
    std::vector<Row> rows_;
    bool complete_ = true;
};
