// A widget header named directly.
#include <QMessageBox>

int probeDirect() { return QMessageBox::Ok; }
