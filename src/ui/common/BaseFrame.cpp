/*
 * Gives every embedded frame a starting size of 320 by 240.
 */
#include "ui/common/BaseFrame.h"

TBaseFrame::TBaseFrame(QWidget *owner) : QWidget(owner)
{
    resize(320, 240);
}
