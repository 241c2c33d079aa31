#pragma once

#include <QObject>
#include <QString>

// Windows' widgets as a test reaches them: by object name.
namespace TestUi {

// The child of parent named name; the test program stops, naming it, when there is none of that type.
template <class T> T* child(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child widget named %s", name);
    return found;
}

} // namespace TestUi
