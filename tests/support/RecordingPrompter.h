/*
 * Stands in for a Prompter in tests: it stores each prompt's text, caption, kind and details in
 * order and answers without user interaction. For kinds that Prompter::asksYesNo accepts, it takes
 * the next queued answer, or Yes when the queue is empty. Every other kind gets Ok and leaves the
 * queue untouched.
 */
#pragma once

#include <QList>
#include <QString>

#include "common/Prompter.h"

// Records every prompt instead of showing it; answers questions from a queue (default: Yes).
class RecordingPrompter : public Prompter {
public:
    struct Prompt {
        QString text;
        QString caption;
        PromptKind kind;
        QString details;
    };
    PromptAnswer show(const QString& text, const QString& caption, PromptKind kind,
                      const QString& details = {}) override {
        prompts.append({text, caption, kind, details});
        if (Prompter::asksYesNo(kind))
            return answers.isEmpty() ? PromptAnswer::Yes : answers.takeFirst();
        return PromptAnswer::Ok;
    }
    QString lastText() const { return prompts.isEmpty() ? QString() : prompts.last().text; }
    QStringList texts() const {
        QStringList all;
        for (const Prompt& p : prompts)
            all << p.text;
        return all;
    }

    QList<Prompt> prompts;
    QList<PromptAnswer> answers;
};
