#include "common/Prompter.h"

#include "common/AppState.h"

void Prompter::warn(const QString& text, const QString& details) {
    show(text, AppText::PromptCaption, MsgFlags::Warning, details);
}

void Prompter::inform(const QString& text) {
    show(text, AppText::PromptCaption, MsgFlags::Information);
}

void Prompter::fail(const QString& text, const QString& details) {
    show(text, AppText::PromptCaption, MsgFlags::Error, details);
}

bool Prompter::ask(const QString& text, const QString& caption) {
    return show(text, caption, MsgFlags::Question) == PromptAnswer::Yes;
}
