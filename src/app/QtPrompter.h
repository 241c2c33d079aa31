#pragma once

#include "common/Prompter.h"

class QWidget;

// Shows prompts as modal QMessageBox windows over the given parent.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    PromptAnswer show(const QString& text, const QString& caption, PromptKind kind,
                      const QString& details = {}) override;

private:
    QWidget* parent_;
};
