// Every control carries its control name as its Qt object name, so that windows, tests and tools
// find it by name: named(new QFrame(this), "Picture1").
#pragma once

#include <QObject>
#include <QString>

namespace ui {

template <typename T>
T* named(T* object, const QString& name) {
    object->setObjectName(name);
    return object;
}

}  // namespace ui
