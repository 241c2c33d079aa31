#pragma once

#include <QTextBrowser>

// The navigation pane: a text browser that reports every address it is about to go to (a link followed, a
// page set from code) before it goes there; it never refuses one.
class NavigationPane : public QTextBrowser {
    Q_OBJECT
public:
    explicit NavigationPane(QWidget* parent = nullptr) : QTextBrowser(parent) {
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& address) {
            clicked_ = address;
            emit beforeNavigate(address);
        });
    }

signals:
    void beforeNavigate(const QUrl& address);

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        // A followed link has been reported by its click already.
        if (clicked_ != name)
            emit beforeNavigate(name);
        clicked_.clear();
        QTextBrowser::doSetSource(name, type);
    }

private:
    QUrl clicked_;
};
