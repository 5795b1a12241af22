// The encoder chain's classes: memory stream, raw video filter, encoder and file writer, and
// the two framework calls that join them.
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/dos/sysroot.h"
#include "platform/exec/faults.h"
#include "platform/multimedia/fileoutput.h"
#include "platform/multimedia/imageencode.h"
#include "platform/multimedia/audio.h"
#include "platform/multimedia/multimedia.h"

namespace platform {

namespace {

constexpr int64_t maxstreambytes = int64_t(32767) * 32767 * 4;

enum class kind { stream, filter, encoder, writer };

// One record per object, behind a pointer in the instance data (the records hold C++ members).
struct mediaobject {
  kind what;
  // stream
  const void* address = nullptr;
  int64_t length = 0;
  // filter
  uint32_t width = 0, height = 0;
  bool argb = false;
  // filter: its stream; encoder: its filter; writer: its encoder
  Object* input = nullptr;
  Object* output = nullptr;  // who reads this object; both links are cleared when either goes
  // encoder
  encoderspec spec;
  // writer
  std::unique_ptr<fileoutput> file;
  Message* reply = nullptr;
  bool written = false;
};

struct mediainst {
  mediaobject* rec;
};

std::atomic<IClass*> classes[4] = {};

mediaobject* record(Object* o, kind k) {
  if (!o) return nullptr;
  IClass* cl = classes[int(k)];
  if (!cl || OCLASS(o) != cl) return nullptr;
  return INST_DATA<mediainst>(cl, o)->rec;
}

bool fillnew(mediaobject& r, const TagItem* tags) {
  switch (r.what) {
    case kind::stream: {
      r.address = reinterpret_cast<const void*>(GetTagData(MMA_MemoryAddress, 0, tags));
      auto* len = reinterpret_cast<const QUAD*>(GetTagData(MMA_MemoryLength, 0, tags));
      if (!r.address || !len || *len <= 0 || *len > maxstreambytes) return false;
      r.length = *len;
      return true;
    }
    case kind::filter: {
      IPTR w = GetTagData(MMA_Width, 0, tags), h = GetTagData(MMA_Height, 0, tags);
      if (w == 0 || h == 0 || w > 32767 || h > 32767) return false;
      r.width = uint32_t(w), r.height = uint32_t(h);
      return true;
    }
    case kind::writer: {
      auto* path = reinterpret_cast<CONST_STRPTR>(GetTagData(MMA_Path, 0, tags));
      if (!path || !*path) return false;
      std::string host = hostpath(path);
      if (host.empty()) return false;
      r.file = fileoutput::create(host);
      return r.file != nullptr;
    }
    case kind::encoder:
      return true;  // filled by MediaBuildEncoder
  }
  return false;
}

// Runs the chain behind a writer; TRUE once the file is complete at its path.
bool runchain(mediaobject& w) {
  if (!w.file || w.written) return false;
  mediaobject* enc = record(w.input, kind::encoder);
  mediaobject* filt = enc ? record(enc->input, kind::filter) : nullptr;
  mediaobject* str = filt ? record(filt->input, kind::stream) : nullptr;
  if (!str || !filt->argb) return false;
  if (uint64_t(str->length) < uint64_t(filt->width) * 4 * filt->height) return false;
  std::vector<uint8_t> bytes;
  if (encodepixels(enc->spec, static_cast<const uint32_t*>(str->address), filt->width, filt->height, bytes) != encodeerror::none)
    return false;
  return w.file->write(bytes.data(), bytes.size()) && w.file->commit();
}

IPTR mediadispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      kind k = kind(cl->cl_UserData);
      static const char* const names[4] = {"MediaObject:memory.stream", "MediaObject:rawvideo.filter", "MediaObject:encoder",
                                           "MediaObject:file.output"};
      if (faultpoint(names[int(k)])) return 0;
      std::unique_ptr<mediaobject> r(new (std::nothrow) mediaobject{k});
      if (!r || !fillnew(*r, reinterpret_cast<opSet*>(msg)->ops_AttrList)) return 0;
      IPTR o = DoSuperMethodA(cl, obj, msg);
      if (o) INST_DATA<mediainst>(cl, reinterpret_cast<Object*>(o))->rec = r.release();
      return o;
    }
    case OM_DISPOSE: {
      // Unlink both ways, so that an object disposed out of order leaves no dangling link.
      mediaobject* r = INST_DATA<mediainst>(cl, obj)->rec;
      if (r) {
        for (int k = 0; k < 4; k++) {
          if (mediaobject* up = record(r->input, kind(k)); up && up->output == obj) up->output = nullptr;
          if (mediaobject* down = record(r->output, kind(k)); down && down->input == obj) down->input = nullptr;
        }
      }
      delete r;
      INST_DATA<mediainst>(cl, obj)->rec = nullptr;
      break;
    }
    case MMM_SetPortAttr: {
      auto* m = reinterpret_cast<mmpSetPortAttr*>(msg);
      mediaobject* r = INST_DATA<mediainst>(cl, obj)->rec;
      if (r->what != kind::filter || m->port != 1 || m->attribute != MMA_PortFormat) return FALSE;
      r->argb = m->value == MMFMT_ARGB32;
      return r->argb;
    }
    case MMM_ReplyAtEnd: {
      mediaobject* r = INST_DATA<mediainst>(cl, obj)->rec;
      if (r->what != kind::writer) return FALSE;
      r->reply = reinterpret_cast<mmpReplyAtEnd*>(msg)->message;
      return TRUE;
    }
    case MMM_Start: {
      mediaobject* r = INST_DATA<mediainst>(cl, obj)->rec;
      if (r->what != kind::writer) return FALSE;
      bool ok = runchain(*r);
      if (!ok) r->file.reset();  // removes the temporary file; the path keeps what it had
      r->written = true;
      if (ok && r->reply) {
        Message* m = r->reply;
        r->reply = nullptr;
        ReplyMsg(m);
      }
      return ok ? TRUE : FALSE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

void multimediaclasses() {
  // Made under a lock and retried when a MakeClass failed (a failure injected in a test, say).
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  const char* const names[4] = {MMCLASS_MEMORYSTREAM, MMCLASS_RAWVIDEOFILTER, nullptr, MMCLASS_FILEOUTPUT};
  for (int k = 0; k < 4; k++) {
    if (classes[k]) continue;
    IClass* cl = MakeClass(names[k], "rootclass", nullptr, sizeof(mediainst), 0, mediadispatch);
    if (!cl) return;
    cl->cl_UserData = IPTR(k);
    if (names[k]) AddClass(cl);
    classes[k] = cl;
  }
}

namespace {

// The framework's class and its three components are built-in libraries; opening any of them
// makes the chain's classes, so NewObject by name works once they are open.
void setupclasses(Library*) { multimediaclasses(); }
[[maybe_unused]] const bool registered = [] {
  for (const char* name : {"multimedia/multimedia.class", "multimedia.class", "multimedia/memory.stream", "multimedia/rawvideo.filter", "multimedia/file.output"})
    addbuiltinlibrary(name, 52, 0, sizeof(Library), setupclasses);
  return true;
}();

}  // namespace

}  // namespace platform

using namespace platform;

BOOL MediaConnect(Object* source, ULONG sourceport, Object* destination, ULONG destinationport, TagItem*) {
  // A sample stream and an audio output are joined by the audio classes themselves.
  if (LONG joined = platform::audioconnect(source, sourceport, destination, destinationport); joined >= 0)
    return BOOL(joined);
  multimediaclasses();
  mediaobject* src = nullptr;
  mediaobject* dst = nullptr;
  if (sourceport == 0 && destinationport == 0) {
    src = record(source, kind::stream), dst = record(destination, kind::filter);
  } else if (sourceport == 1 && destinationport == 0) {
    src = record(source, kind::encoder), dst = record(destination, kind::writer);
  }
  if (!src || !dst || src->output || dst->input) return FALSE;
  dst->input = source;
  src->output = destination;
  return TRUE;
}

Object* MediaBuildEncoder(CONST_STRPTR spec, Object* source, ULONG port, TagItem*) {
  multimediaclasses();
  mediaobject* filt = record(source, kind::filter);
  encoderspec s;
  if (!filt || port != 1 || filt->output || !parseencoderspec(spec, s)) return nullptr;
  Object* o = NewObjectA(classes[int(kind::encoder)], nullptr, nullptr);
  if (!o) return nullptr;
  mediaobject* enc = record(o, kind::encoder);
  enc->spec = s;
  enc->input = source;
  filt->output = o;
  return o;
}
