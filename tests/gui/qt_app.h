#pragma once
// The one QApplication of the test program, made on first use.
#include <QApplication>
#include <cstdlib>

namespace drelm::gui::test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "gui_tests";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Never destroyed: it must outlive every window the tests' statics hold.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace drelm::gui::test
