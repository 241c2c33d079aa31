#pragma once

#include <QString>

// Message boxes go through this interface: the windows get the Qt implementation, tests a recording one.
// Flags keep the values of the message-box style words (icon, buttons, default button, top-most) so that
// what a box is can be asserted as data.
namespace MsgFlags {
constexpr unsigned Ok = 0x0;
constexpr unsigned YesNo = 0x4;
constexpr unsigned IconError = 0x10;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconWarning = 0x30;
constexpr unsigned IconInformation = 0x40;
constexpr unsigned DefButton3 = 0x200;
constexpr unsigned TopMost = 0x40000;

constexpr unsigned Warning = TopMost | DefButton3 | IconWarning;         // 0x40230
constexpr unsigned Information = TopMost | DefButton3 | IconInformation; // 0x40240
constexpr unsigned Error = TopMost | DefButton3 | IconError;             // 0x40210
constexpr unsigned Question = Warning | YesNo;                           // 0x40234
} // namespace MsgFlags

enum class PromptAnswer { Ok, Yes, No, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows text under caption with the given flags; returns the button pressed.
    // details, when not empty, is extra text the user can open (the database's own message, say).
    virtual PromptAnswer show(const QString& text, const QString& caption, unsigned flags,
                              const QString& details = {}) = 0;

    // The usual boxes with the caption "晨星提示".
    void warn(const QString& text, const QString& details = {});
    void inform(const QString& text);
    void fail(const QString& text, const QString& details = {});
    bool ask(const QString& text, const QString& caption);
};
