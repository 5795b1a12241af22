// The settings page (built once the widget classes are in).
#include "screenbar/settingspage.h"

Object* buildsettingspage(Object* obj, sbarinstance* data) {
  (void)obj;
  (void)data;
  return nullptr;
}
