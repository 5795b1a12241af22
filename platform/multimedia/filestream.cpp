// "file.stream": a sample file decoded at creation, and the framework's object maker for it.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/dos/sysroot.h"
#include "platform/exec/faults.h"
#include "platform/multimedia/audio/audiointernal.h"

namespace platform::audio {

namespace {

struct streaminst {
  samplerec* rec;
};

std::atomic<IClass*> streamclass{nullptr};

// Returns 0 for an attribute it does not know and leaves the storage untouched; the dispatcher
// then passes OM_GET to the superclass.
IPTR streamget(samplerec& r, opGet* m) {
  const pcmsample& p = *r.pcm;
  IPTR v;
  switch (m->opg_AttrID) {
    case MMA_SampleRate: v = p.rate; break;
    case MMA_SampleChannels: v = p.channels; break;
    case MMA_SampleFrames: v = IPTR(p.frames()); break;
    case MMA_SampleDuration: v = IPTR(p.durationus()); break;
    default: return 0;
  }
  *m->opg_Storage = v;
  return TRUE;
}

// OM_NEW decodes the file before the superclass makes the object, so a bad path or undecodable
// file leaves no object to undo. The unique_ptr owns the record until the object exists and frees
// it if the superclass returns 0.
IPTR streamdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      if (faultpoint("MediaObject:file.stream")) return 0;
      auto* path = reinterpret_cast<CONST_STRPTR>(GetTagData(MMA_Path, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList));
      if (!path || !*path) return 0;
      resolvedpath where = resolve(path);
      if (!where.ok || !where.exists || where.nil) return 0;
      std::unique_ptr<samplerec> r(new (std::nothrow) samplerec);
      if (!r || !(r->pcm = decodesample(where.host))) return 0;
      IPTR o = DoSuperMethodA(cl, obj, msg);
      if (o) INST_DATA<streaminst>(cl, reinterpret_cast<Object*>(o))->rec = r.release();
      return o;
    }
    case OM_DISPOSE: {
      samplerec* r = INST_DATA<streaminst>(cl, obj)->rec;
      // Disconnect while the record is still valid; the superclass comes last because the instance
      // data lives in the object.
      if (r) disconnectsample(*r);
      delete r;
      INST_DATA<streaminst>(cl, obj)->rec = nullptr;
      break;
    }
    case OM_GET:
      if (samplerec* r = INST_DATA<streaminst>(cl, obj)->rec; r && streamget(*r, reinterpret_cast<opGet*>(msg))) return TRUE;
      break;
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

// The class must match exactly: NULL, an object of another class, or a call before the class
// exists gives a null pointer.
samplerec* samplerecord(Object* o) {
  IClass* cl = streamclass;
  if (!o || !cl || OCLASS(o) != cl) return nullptr;
  return INST_DATA<streaminst>(cl, o)->rec;
}

IClass* makestreamclass() {
  // A failed MakeClass leaves streamclass null, so the next call tries again.
  if (IClass* cl = streamclass) return cl;
  IClass* cl = MakeClass(MMCLASS_FILESTREAM, "rootclass", nullptr, sizeof(streaminst), 0, streamdispatch);
  if (!cl) return nullptr;
  AddClass(cl);
  streamclass = cl;
  return cl;
}

}  // namespace platform::audio

Object* MediaNewObjectTagList(TagItem* tags) {
  platform::audioclasses();
  auto* stream = reinterpret_cast<CONST_STRPTR>(GetTagData(MMA_StreamName, 0, tags));
  // The name is compared with case and MMA_Decode must be nonzero. The same tags then reach
  // OM_NEW, which reads MMA_Path from them.
  if (!stream || std::strcmp(stream, MMCLASS_FILESTREAM) != 0 || !GetTagData(MMA_Decode, 0, tags)) return nullptr;
  IClass* cl = platform::audio::makestreamclass();
  return cl ? NewObjectA(cl, nullptr, tags) : nullptr;
}
