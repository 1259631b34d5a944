// A widget header outside the window code.
#include <QWidget>
