// The recurring gadgets of the settings page: groups, sliders, template and file fields, colour
// buttons, position grids, size fields, the ruler under the compression slider and the byte
// layout boxes of the RAW format. Each returns the new object or NULL when MUI fails (a group
// disposes the children it was handed then). Text fields take the number of characters their
// setting stores (settingmaxchars), so that what fits in the field is what is stored.
#pragma once

#include <initializer_list>

#include "platform/intuition/boopsi.h"

// A group of the children (NULL ones left out); extra tags, TAG_DONE-ended, may follow.
Object* pagegroup(bool horiz, std::initializer_list<Object*> children, std::initializer_list<TagItem> tags = {});
Object* pagecolumns(LONG columns, std::initializer_list<Object*> children, std::initializer_list<TagItem> tags = {});
// A framed section (group frame and background), vertical unless horiz.
Object* section(std::initializer_list<Object*> children, bool horiz = false, CONST_STRPTR title = nullptr);
Object* pagelabel(CONST_STRPTR text, CONST_STRPTR width);  // right-aligned, as wide as `width`
Object* pagetext(CONST_STRPTR text);                      // a plain left-aligned text
Object* pagecycle(const CONST_STRPTR* entries, LONG active = 0);
Object* prefslider(LONG mode, LONG min, LONG max, LONG value);

Object* hotkeygadget(LONG maxchars);
Object* helpbutton();
Object* scripthelp();
Object* templatepopup(Object** string, LONG maxchars);
Object* overlaytextpopup(Object** string, LONG maxchars);
Object* variablelist(bool newline);
Object* opacityslider(Object** slider);
Object* fontpopasl(Object** string, LONG maxchars);
Object* imagepopasl(Object** string, LONG maxchars);
// A file or drawer field built in place (pop button 19 files, 20 drawers).
Object* filefield(Object** string, CONST_STRPTR title, LONG maxchars, bool drawer);
Object* effectcycle();
Object* positiongrid();
Object* colourbutton(CONST_STRPTR fixwidthtext);
Object* sizepoplist(LONG value, bool widths, Object** string, LONG maxchars);
Object* rulerline(LONG shade);
Object* tickbar(LONG height);
Object* rulertext(CONST_STRPTR text);
Object* rulerlabel(CONST_STRPTR text, LONG place);
Object* rulerticks();
Object* rawchannelbox(LONG channel);
