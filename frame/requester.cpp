/*
 * Fills an EasyStruct on the stack, with empty strings for NULL texts, and returns what
 * EasyRequestArgs answers.
 */
#include "frame/requester.h"

#include "platform/intuition/intuition.h"

LONG showrequester(CONST_STRPTR title, CONST_STRPTR bodyformat, CONST_STRPTR gadgets, const IPTR* args) {
  EasyStruct es{};
  es.es_StructSize = sizeof(EasyStruct);
  es.es_Title = title ? title : "";
  es.es_TextFormat = bodyformat ? bodyformat : "";
  es.es_GadgetFormat = gadgets ? gadgets : "";
  return EasyRequestArgs(nullptr, &es, nullptr, const_cast<IPTR*>(args));
}
