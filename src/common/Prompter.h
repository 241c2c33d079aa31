#pragma once

#include <QString>

// Message boxes go through this interface: the windows get the Qt implementation, tests a recording one.
// What a box is (its icon and buttons) is a PromptKind, so tests can assert it as data.
enum class PromptKind {
    Plain,       // no icon, OK
    Information, // information icon, OK
    Warning,     // warning icon, OK
    Error,       // error icon, OK
    Confirm,     // warning icon, Yes and No
    Question,    // question icon, Yes and No
};

enum class PromptAnswer { Ok, Yes, No, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows text under caption as a box of the given kind; returns the button pressed.
    // details, when not empty, is extra text the user can open (the database's own message, say).
    virtual PromptAnswer show(const QString& text, const QString& caption, PromptKind kind,
                              const QString& details = {}) = 0;

    // The usual boxes with the caption "晨星提示".
    void warn(const QString& text, const QString& details = {});
    void inform(const QString& text);
    void fail(const QString& text, const QString& details = {});
    bool ask(const QString& text, const QString& caption);

    // Whether a box of this kind asks Yes or No.
    static bool asksYesNo(PromptKind kind) {
        return kind == PromptKind::Confirm || kind == PromptKind::Question;
    }
};
