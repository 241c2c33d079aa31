#pragma once

#include <QObject>
#include <QString>

// Window tests reach a window's parts by object name, as a user finds them by what they are for.
namespace TestUi {

// The child of parent named name; a missing one ends the test at once with the name, not with a crash
// somewhere after.
template <class T> T* child(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child named \"%s\"", name);
    return found;
}

} // namespace TestUi
