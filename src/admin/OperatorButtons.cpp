/*
 * Keeps the button state as plain fields and changes it as the window's buttons are pressed.
 * mode() reads only the captions, so a Cancel caption is the one record of what is pending. show
 * must run first, because it sets the administrator flag that the later presses and saved()
 * consult.
 */
#include "admin/OperatorButtons.h"

OperatorButtons::Mode OperatorButtons::mode() const {
    // Adding is checked first. During an add Modify is disabled, and during a change New is
    // disabled, so both captions never read Cancel at once.
    if (newCaption == CancelCaption)
        return Mode::Adding;
    if (modifyCaption == CancelCaption)
        return Mode::Modifying;
    return Mode::Browsing;
}

void OperatorButtons::show(bool isAdministrator) {
    administrator_ = isAdministrator;
    // Reading the rows again drops whatever was pending, so the captions must not claim otherwise.
    newCaption = NewCaption;
    modifyCaption = ModifyCaption;
    saveEnabled = false;
    modifyEnabled = true;
    // A non-administrator can only modify. New and Delete stay disabled for him, and no later
    // transition enables them.
    newEnabled = isAdministrator;
    deleteEnabled = isAdministrator;
}

bool OperatorButtons::pressNew() {
    if (!newEnabled)
        return false;
    if (newCaption == NewCaption) {
        newCaption = CancelCaption;
        modifyEnabled = false;
        deleteEnabled = false;
        saveEnabled = true;
    } else {
        newCaption = NewCaption;
        modifyEnabled = true;
        deleteEnabled = true;
        saveEnabled = false;
    }
    return true;
}

bool OperatorButtons::pressModify() {
    if (!modifyEnabled)
        return false;
    const bool start = modifyCaption == ModifyCaption;
    modifyCaption = start ? CancelCaption : ModifyCaption;
    saveEnabled = start;
    // For a non-administrator New and Delete are already off, so they are left as they are.
    if (administrator_) {
        deleteEnabled = !start;
        newEnabled = !start;
    }
    return true;
}

void OperatorButtons::saved() {
    if (newCaption == CancelCaption) {
        newCaption = NewCaption;
        if (administrator_) {
            modifyEnabled = true;
            deleteEnabled = true;
        }
        saveEnabled = false;
    }
    if (modifyCaption == CancelCaption) {
        modifyCaption = ModifyCaption;
        if (administrator_) {
            deleteEnabled = true;
            newEnabled = true;
        }
        saveEnabled = false;
    }
}
