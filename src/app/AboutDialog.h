#pragma once

#include <QDialog>

class QLabel;

// The About window: a picture filling the window and, over it, the maker's lines in red.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* makerLines = nullptr;
};
