#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// Tests reach a window's widgets by their object names.
namespace TestUi {

// The child of parent named name; a missing one ends the test program loudly, naming it.
template <class T> T* child(const QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child named %s", name);
    return found;
}

} // namespace TestUi
