// The settings page the host embeds in its preferences window, and its page hook.
//
// buildsettingspage makes the page on a bar object (set up or not) and registers every setting
// gadget with the host's Mccprefs page; the host loads and saves the values, the page never
// reads or writes a setting. Every text gadget holds exactly as many characters as its setting
// stores. NULL when MUI could not make the page's root.
//
// prefshook {instance, action, field}: action 1 opens the module's web page through openurl
// (the message may carry no instance); action 2 plays the sample named in the field through the
// bar's status channel ("%t" and "%g" become "Screen"), or through the public bar's when this
// bar is not set up; nothing for an empty field. Other actions do nothing. Returns 0.
#pragma once

#include "platform/intuition/boopsi.h"

struct sbarinstance;
struct Hook;


void initprefshook(sbarinstance* data);
IPTR prefshook(Hook* hook, APTR object, APTR message);
Object* buildsettingspage(Object* obj, sbarinstance* data);
