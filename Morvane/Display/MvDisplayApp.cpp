/*
 * Handles Qt's pending events, or nothing without an application object.
 */
#include "MvDisplayApp.h"

#include <QCoreApplication>

void Mv_MorvaneDisplayApp::pump_messages() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
}
