/*
 * The fixed boxes all pass through show with the common caption. Only ask takes its own caption
 * and returns true for Yes alone; No or any other answer gives false.
 */
#include "common/Prompter.h"

#include "common/AppState.h"

void Prompter::warn(const QString& text, const QString& details) {
    show(text, AppText::PromptCaption, PromptKind::Warning, details);
}

void Prompter::inform(const QString& text) {
    show(text, AppText::PromptCaption, PromptKind::Information);
}

void Prompter::fail(const QString& text, const QString& details) {
    show(text, AppText::PromptCaption, PromptKind::Error, details);
}

bool Prompter::ask(const QString& text, const QString& caption) {
    return show(text, caption, PromptKind::Confirm) == PromptAnswer::Yes;
}
