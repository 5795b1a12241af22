/*
 * Bounded string building on a textbuffer, where each change leaves the text terminated and the
 * stored length in step with it. Appends go through textappendn, which does the truncating, while
 * textcopy and textsync measure from the start of the text.
 */
#include "frame/textbuffer.h"

#include <cstring>

// Without storage the capacity becomes 0 and text stays NULL, which the other functions take as
// nothing to do.
void textinit(textbuffer* buf, char* storage, UWORD capacity) {
  if (!buf) return;
  buf->capacity = storage ? capacity : 0;
  buf->length = 0;
  buf->text = storage;
  if (storage) storage[0] = 0;
}

textbuffer* textclear(textbuffer* buf) {
  if (buf && buf->text) {
    buf->length = 0;
    buf->text[0] = 0;
  }
  return buf;
}

textbuffer* textappendn(textbuffer* buf, CONST_STRPTR src, size_t n) {
  if (!buf || !buf->text || !src) return buf;
  // A length beyond the capacity is pulled back first; otherwise the subtraction below would wrap
  // to a huge room. With capacity 5 and "abc" stored, room is 2, so appending "defg" gives
  // "abcde".
  size_t len = buf->length > buf->capacity ? buf->capacity : buf->length;
  size_t room = buf->capacity - len;
  size_t take = 0;
  while (take < n && take < room && src[take]) take++;
  // memmove: src may lie inside the buffer itself.
  std::memmove(buf->text + len, src, take);
  len += take;
  buf->text[len] = 0;
  buf->length = UWORD(len);
  return buf;
}

textbuffer* textappend(textbuffer* buf, CONST_STRPTR src) { return textappendn(buf, src, SIZE_MAX); }

textbuffer* textcopy(textbuffer* buf, CONST_STRPTR src) {
  if (!buf || !buf->text || !src) return buf;
  // Copying a buffer onto itself only needs the length recounted.
  if (src == buf->text) return textsync(buf);
  // src may point into the buffer behind its start: move, then terminate.
  size_t take = 0;
  while (take < buf->capacity && src[take]) take++;
  std::memmove(buf->text, src, take);
  buf->text[take] = 0;
  buf->length = UWORD(take);
  return buf;
}

// A zero character would end the text rather than extend it, so it is dropped.
textbuffer* textappendchar(textbuffer* buf, char c) {
  char one[2] = {c, 0};
  return c ? textappendn(buf, one, 1) : buf;
}

textbuffer* textsync(textbuffer* buf) {
  if (!buf || !buf->text) return buf;
  size_t len = 0;
  while (len < buf->capacity && buf->text[len]) len++;
  buf->text[len] = 0;
  buf->length = UWORD(len);
  return buf;
}
