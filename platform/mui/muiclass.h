// For the writers of built-in MUI classes: registration and the helpers they share.
//
// A built-in class registers itself from its own source file with a static builtinclass:
//   static const platform::mui::builtinclass reg{{"Area.mui", MUIC_Notify, sizeof(areadata), areadispatch}};
// It is made on first use (MUI_GetClass), below its superclass (made first when needed), and added
// to the public BOOPSI classes under its name. External classes ("NumericString.mcc") register the
// same way. Registration order does not matter; a second class of the same name is ignored.
//
// The anatomy every class follows: OM_NEW calls the superclass first and then constructs its
// instance data (placement new: the memory arrives cleared, not constructed) and reads its tags;
// OM_DISPOSE destroys its data and then passes on; OM_SET walks every tag with NextTagItem and then
// hands the set to the superclass, dropping (DoSuperSetWithout) the unchanged values of its
// change-only attributes so that they notify nothing; OM_GET answers its own attributes and passes
// the rest on; every other method goes to the superclass.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/mui/mui.h"

namespace platform::mui {

struct muiclassdesc {
  const char* name;       // "Notify.mui"
  const char* supername;  // "rootclass" for Notify, else a built-in class
  ULONG instsize;
  DISPATCHER dispatcher;
};

struct builtinclass {
  explicit builtinclass(const muiclassdesc& desc);
};

// Passes an OM_SET on to the superclass without the items listed in drop (pointers to items of
// msg's tag list, as NextTagItem returned them), so that values a change-only attribute already had
// reach no notification. With nothing to drop the message goes on unchanged. The copy is on the heap
// only when something is dropped.
IPTR DoSuperSetWithout(IClass* cl, Object* obj, opSet* msg, const std::vector<const TagItem*>& drop);

// Sets the window and application links of a Notify object (for Window and Application classes,
// which then connect their children). Children connected later inherit them.
void setnotifylinks(Object* obj, Object* window, Object* application);
// Opens the font of a MUIV_Font_* spec that has one of its own (Tiny, Fixed, Title, Big; close it
// with CloseFont); NULL for the specs that are the default font, unknown specs and fonts that do
// not open.
TextFont* openmuifont(LONG spec);
// Font texts "Family/size" or "Name.font/size" (MUIA_Font, the Gauge's font): at most maxfonttext
// characters are read; the size is the decimal number after the first "/" (8 when there is no "/");
// ".font" is added unless the name holds it. splitfonttext gives FALSE for NULL, "", a leading "/",
// or a size of 0 or above 1000; openfonttext opens the font through diskfont (NULL when it does not
// open; close it with CloseFont). reportfontfallback writes the debug line for a text that failed.
constexpr size_t maxfonttext = 130;
bool splitfonttext(const char* text, std::string* name, UWORD* size);
TextFont* openfonttext(const char* text);
void reportfontfallback(const char* text);

// Whether obj is an object of cl or of a subclass of it.
bool isa(Object* obj, IClass* cl);

// Trigger comparison: equal words, or equal 32-bit values however they were widened.
bool sameword(IPTR a, IPTR b);

// Reports one delivered notification to the traces of muidriver.h.
void tracenotify(Object* source, ULONG attr, IPTR value, Object* target, const IPTR* msg, size_t words);

}  // namespace platform::mui
