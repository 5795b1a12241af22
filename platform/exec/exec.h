// exec: the kernel of the platform layer. Lists, memory, tasks and processes, signals, message
// ports, Forbid/Permit, semaphores, libraries and devices, and the serial debug output.
//
// Model:
// - A task is a host thread. Threads made by CreateNewProc are processes; any other host thread
//   that calls in (FindTask(NULL), Wait, ...) is adopted as a task on first use and dropped when
//   it ends. Each task has 32 sticky signal bits; bits 0-15 are the system's (Ctrl-C is bit 12,
//   Ctrl-D bit 13), AllocSignal(-1) hands out 31 down to 16.
// - Forbid/Permit is one global recursive lock. Wait (and everything that sleeps: WaitPort,
//   WaitIO, DoIO, semaphores, Delay) gives it up while sleeping and takes it back after, so code
//   under Forbid may block. The system lists (libraries, devices, public ports, tasks) are guarded
//   by it: FindPort+PutMsg and FindTask+Signal under Forbid are atomic against RemPort and task end.
// - All structures are plain structs that callers may build and initialise by hand (a MsgPort on
//   the stack, a Message in a caller's record, a memcpy of an opened IORequest): the platform keeps
//   no hidden state that only its own constructors set up. Message lists are guarded by one
//   internal lock, so PutMsg/GetMsg/ReplyMsg may be called from any thread.
// - Every call that can fail for want of a resource asks platform::faultpoint() under its own
//   name first ("AllocVec", "AllocMem", "CreatePool", "AllocPooled", "AllocSignal", "CreateMsgPort",
//   "CreateIORequest", "OpenDevice", "OpenLibrary", "CreateNewProc"); OpenLibrary and OpenDevice
//   also ask "OpenLibrary:<name>" / "OpenDevice:<name>" so one library can be failed alone.
// - Bad input (NULL, a size out of range) fails with NULL/FALSE/-1 and never crashes; NULL is
//   accepted by every free/close/delete call.
#pragma once

#include "platform/exec/types.h"

#include "platform/utility/utility.h"  // TagItem, TAG_DONE for CreateNewProc

// ---------------------------------------------------------------------------------------------
// Lists. A List is a header with two overlapping sentinel nodes: walk it with
//   for (Node* n = list->lh_Head; n->ln_Succ; n = n->ln_Succ) ...
// Lists are not locked; the owner serialises access.

struct Node {
  Node* ln_Succ;
  Node* ln_Pred;
  UBYTE ln_Type;
  BYTE ln_Pri;
  const char* ln_Name;
};

struct MinNode {
  MinNode* mln_Succ;
  MinNode* mln_Pred;
};

struct List {
  Node* lh_Head;
  Node* lh_Tail;  // always NULL
  Node* lh_TailPred;
  UBYTE lh_Type;
  UBYTE l_pad;
};

struct MinList {
  MinNode* mlh_Head;
  MinNode* mlh_Tail;  // always NULL
  MinNode* mlh_TailPred;
};

// Node types.
enum : UBYTE {
  NT_UNKNOWN = 0,
  NT_TASK = 1,
  NT_INTERRUPT = 2,
  NT_DEVICE = 3,
  NT_MSGPORT = 4,
  NT_MESSAGE = 5,
  NT_FREEMSG = 6,
  NT_REPLYMSG = 7,
  NT_RESOURCE = 8,
  NT_LIBRARY = 9,
  NT_MEMORY = 10,
  NT_SEMAPHORE = 15,
  NT_SIGNALSEM = 15,
  NT_PROCESS = 13,
  NT_USER = 254,
};

void NewList(List* list);
void NewMinList(MinList* list);
void AddHead(List* list, Node* node);
void AddTail(List* list, Node* node);
void Enqueue(List* list, Node* node);  // by ln_Pri, highest first, after equal priorities
void Insert(List* list, Node* node, Node* pred);  // pred NULL: at the head
void Remove(Node* node);
Node* RemHead(List* list);  // NULL when empty
Node* RemTail(List* list);
Node* FindName(List* list, CONST_STRPTR name);  // exact match; NULL names never match
BOOL IsListEmpty(const List* list);
// The MinList forms.
void AddHeadMinList(MinList* list, MinNode* node);
void AddTailMinList(MinList* list, MinNode* node);
void RemoveMinNode(MinNode* node);
MinNode* RemHeadMinList(MinList* list);
MinNode* RemTailMinList(MinList* list);
BOOL IsMinListEmpty(const MinList* list);

// ---------------------------------------------------------------------------------------------
// Memory. AllocVec records the size it handed out (platform::allocsize reads it back), so a
// receiver can check a message's length without trusting the sender. AllocMem/FreeMem take the
// size as usual; FreeMem ignores a size that does not match (it frees what was allocated).
// Sizes of 0 or above 2 GiB fail with NULL. Pools are always internally locked (several
// processes may share one), whatever the flags say; DeletePool frees everything still in it.

enum : ULONG {
  MEMF_ANY = 0,
  MEMF_PUBLIC = 1u << 0,
  MEMF_CHIP = 1u << 1,
  MEMF_FAST = 1u << 2,
  MEMF_LOCAL = 1u << 8,
  MEMF_CLEAR = 1u << 16,
  MEMF_SEM_PROTECTED = 1u << 20,
};

APTR AllocMem(ULONG size, ULONG flags);
void FreeMem(APTR memory, ULONG size);
APTR AllocVec(ULONG size, ULONG flags);
void FreeVec(APTR memory);

APTR CreatePool(ULONG flags, ULONG puddleSize, ULONG threshSize);  // NULL on puddle 0 or thresh > puddle
void DeletePool(APTR pool);
APTR AllocPooled(APTR pool, ULONG size);  // cleared when the pool was made with MEMF_CLEAR
void FreePooled(APTR pool, APTR memory, ULONG size);
APTR AllocVecPooled(APTR pool, ULONG size);  // free by address
void FreeVecPooled(APTR pool, APTR memory);

// ---------------------------------------------------------------------------------------------
// Tasks and processes.

enum : UBYTE { TS_INVALID = 0, TS_ADDED, TS_RUN, TS_READY, TS_WAIT, TS_EXCEPT, TS_REMOVED };

enum : LONG {
  SIGB_ABORT = 0,
  SIGB_CHILD = 1,
  SIGB_BLIT = 4,
  SIGB_SINGLE = 4,  // free for users here: our semaphores do not use signal bits
  SIGB_INTUITION = 5,
  SIGB_DOS = 8,
  SIGBREAKB_CTRL_C = 12,
  SIGBREAKB_CTRL_D = 13,
  SIGBREAKB_CTRL_E = 14,
  SIGBREAKB_CTRL_F = 15,
};
enum : ULONG {
  SIGF_ABORT = 1u << SIGB_ABORT,
  SIGF_CHILD = 1u << SIGB_CHILD,
  SIGF_SINGLE = 1u << SIGB_SINGLE,
  SIGF_INTUITION = 1u << SIGB_INTUITION,
  SIGF_DOS = 1u << SIGB_DOS,
  SIGBREAKF_CTRL_C = 1u << SIGBREAKB_CTRL_C,
  SIGBREAKF_CTRL_D = 1u << SIGBREAKB_CTRL_D,
  SIGBREAKF_CTRL_E = 1u << SIGBREAKB_CTRL_E,
  SIGBREAKF_CTRL_F = 1u << SIGBREAKB_CTRL_F,
};

namespace platform {
struct taskstate;  // the thread behind a task (internal)
}

// tc_SigRecvd and tc_SigWait are written under the platform's signal lock; read them through
// SetSignal(0, 0) rather than directly.
struct Task {
  Node tc_Node;  // NT_TASK or NT_PROCESS; ln_Name may be NULL
  UBYTE tc_Flags;
  UBYTE tc_State;
  ULONG tc_SigAlloc;  // bits handed out by AllocSignal, plus the system's 0-15
  ULONG tc_SigWait;   // what a sleeping task waits for
  ULONG tc_SigRecvd;  // received and not yet taken
  APTR tc_UserData;
  APTR tc_Context;  // the opening context of the code running in the task; a process inherits its starter's
  platform::taskstate* tc_Private;  // NULL for a hand-built task record (signals then only set bits)
};

struct MsgPort;

struct Message {
  Node mn_Node;  // NT_MESSAGE in flight, NT_REPLYMSG once replied, NT_FREEMSG after a reply to no port
  MsgPort* mn_ReplyPort;
  UWORD mn_Length;  // the whole message's size in bytes, header included
};

enum : UBYTE { PA_SIGNAL = 0, PA_SOFTINT = 1, PA_IGNORE = 2 };

struct MsgPort {
  Node mp_Node;  // NT_MSGPORT; a public port has a name and is on the port list
  UBYTE mp_Flags;
  UBYTE mp_SigBit;
  Task* mp_SigTask;  // signalled with 1 << mp_SigBit on arrival (PA_SIGNAL)
  List mp_MsgList;
};

// A command-line interface record of a process started from a shell (pr_CLI points to one).
// cli_CommandName is a BSTR: a pointer to a length byte followed by that many characters.
struct CommandLineInterface {
  LONG cli_Result2;
  BPTR cli_SetName;
  BPTR cli_CommandDir;
  LONG cli_ReturnCode;
  BPTR cli_CommandName;
  LONG cli_FailLevel;
  BPTR cli_Prompt;
  BPTR cli_StandardInput;
  BPTR cli_CurrentInput;
  BPTR cli_CommandFile;
  LONG cli_Interactive;
  LONG cli_Background;
  BPTR cli_CurrentOutput;
  LONG cli_DefaultStack;
  BPTR cli_StandardOutput;
  BPTR cli_Module;
};

// BPTR/BSTR are plain addresses here (no shift).
inline APTR BADDR(BPTR b) { return reinterpret_cast<APTR>(b); }
inline BPTR MKBADDR(CONST_APTR p) { return reinterpret_cast<BPTR>(p); }

struct Process {
  Task pr_Task;
  MsgPort pr_MsgPort;  // the process's own port, on a signal bit of its own (SIGB_DOS)
  APTR pr_WindowPtr;
  BPTR pr_CurrentDir;  // a dos lock; 0 is the boot volume
  BPTR pr_HomeDir;     // the program's drawer (GetProgramDir); 0 when none
  BPTR pr_CIS;         // standard input and output handles; 0 when none
  BPTR pr_COS;
  BPTR pr_CES;
  BPTR pr_CLI;  // a CommandLineInterface, 0 when not started from a shell
  LONG pr_Result2;  // IoErr()
  APTR pr_Arguments;
  ULONG pr_StackSize;  // as asked (the thread gets at least this much)
  LONG pr_ExitCode;
};

// Finds the calling task (NULL: adopts the calling host thread when it is not a task yet) or
// the first task with that name (any thread, including processes and adopted tasks).
Task* FindTask(CONST_STRPTR name);
BYTE SetTaskPri(Task* task, LONG priority);  // recorded only; host threads are not reprioritised

// CreateNewProc tags. NP_Entry is called as LONG entry(APTR arg1, APTR arg2) in the new
// process; its return value becomes pr_ExitCode and the process ends when it returns. A C++
// exception leaving the entry is caught and ends the process with -1.
enum : ULONG {
  NP_Dummy = 0x800003E8,
  NP_Entry = NP_Dummy + 3,     // LONG (*)(APTR, APTR)
  NP_Input = NP_Dummy + 4,     // BPTR
  NP_Output = NP_Dummy + 5,    // BPTR
  NP_CloseInput = NP_Dummy + 6,
  NP_CloseOutput = NP_Dummy + 7,
  NP_Error = NP_Dummy + 8,
  NP_CloseError = NP_Dummy + 9,
  NP_CurrentDir = NP_Dummy + 10,  // BPTR stored in pr_CurrentDir; the thread's current drawer is the starter's
  NP_StackSize = NP_Dummy + 11,   // the 68k stack; used as the size only when NP_PPCStackSize is absent
  NP_Name = NP_Dummy + 12,        // copied; default "New Process"
  NP_Priority = NP_Dummy + 13,    // -128..127, recorded
  NP_WindowPtr = NP_Dummy + 15,
  NP_HomeDir = NP_Dummy + 16,
  NP_Cli = 0x800003FA,            // BOOL: give the process a CommandLineInterface record
  NP_CommandName = NP_Dummy + 40, // the CLI's command name (with NP_Cli)
  NP_Arg1 = NP_Dummy + 41,        // first and second entry argument
  NP_Arg2 = NP_Dummy + 42,
  NP_UserData = NP_Dummy + 43,    // tc_UserData
  NP_PPCStackSize = NP_Dummy + 44,// the native stack; 16,000 when 0 or absent
  NP_Context = NP_Dummy + 45,     // tc_Context; default: the starter's
  NP_CodeType = NP_Dummy + 46,    // accepted and ignored
};

// Starts a process (a thread). NULL when NP_Entry is missing, or for want of memory or a
// thread ("CreateNewProc" fault point). The record stays valid after the process has ended,
// until the next shutdown, so that platform::waitprocess and readers of its fields are safe.
Process* CreateNewProc(const TagItem* tags);
Process* CreateNewProcTags(ULONG tag, ...);  // tag, value pairs ending with TAG_DONE (0)

// ---------------------------------------------------------------------------------------------
// Signals. Signal works from any thread; Wait returns the received bits of the mask and clears
// them (Wait(0) returns 0 at once). SetSignal(new, mask) sets the masked bits to new's and
// returns the old set. AllocSignal(-1) takes the highest free user bit, AllocSignal(n) bit n when
// free; -1 when none (also at the "AllocSignal" fault point).

BYTE AllocSignal(LONG signalNum);
void FreeSignal(LONG signalNum);
ULONG SetSignal(ULONG newSignals, ULONG signalMask);
void Signal(Task* task, ULONG signals);
ULONG Wait(ULONG signalSet);

// ---------------------------------------------------------------------------------------------
// Forbid/Permit: the global recursive lock (see the top). Permit without Forbid is ignored.

void Forbid();
void Permit();

// ---------------------------------------------------------------------------------------------
// Message ports. PutMsg appends and signals the port's task; GetMsg never blocks (NULL when
// empty); ReplyMsg sends to mn_ReplyPort, or only marks the message NT_FREEMSG when it has no
// reply port; WaitPort returns the head without removing it. CreateMsgPort allocates its own
// signal bit (NULL when none is free); DeleteMsgPort frees it. A port built by hand need not
// own its bit and needs no registration.

void PutMsg(MsgPort* port, Message* message);
Message* GetMsg(MsgPort* port);
void ReplyMsg(Message* message);
Message* WaitPort(MsgPort* port);
MsgPort* CreateMsgPort();
void DeleteMsgPort(MsgPort* port);  // does not reply to messages left on it
void AddPort(MsgPort* port);   // public; NewList's the message list, like the original
void RemPort(MsgPort* port);
MsgPort* FindPort(CONST_STRPTR name);  // exact name

// ---------------------------------------------------------------------------------------------
// Semaphores (recursive; a sleeping task gives up Forbid). Shared obtains are exclusive here.

struct SemaphoreRequest {
  MinNode sr_Link;
  Task* sr_Waiter;
};

struct SignalSemaphore {
  Node ss_Link;
  WORD ss_NestCount;
  MinList ss_WaitQueue;
  SemaphoreRequest ss_MultipleLink;
  Task* ss_Owner;
  WORD ss_QueueCount;
};

void InitSemaphore(SignalSemaphore* semaphore);
void ObtainSemaphore(SignalSemaphore* semaphore);
void ObtainSemaphoreShared(SignalSemaphore* semaphore);
ULONG AttemptSemaphore(SignalSemaphore* semaphore);  // TRUE when obtained without waiting
void ReleaseSemaphore(SignalSemaphore* semaphore);
void AddSemaphore(SignalSemaphore* semaphore);  // public (named); InitSemaphore's it
void RemSemaphore(SignalSemaphore* semaphore);
SignalSemaphore* FindSemaphore(CONST_STRPTR name);

// ---------------------------------------------------------------------------------------------
// Libraries.
//
// A Library carries its jump table through lib_Vectors, an array of function pointers:
//   [LIBV_OPEN]    Library* open(Library* base, ULONG version)   the base the caller gets, or NULL
//   [LIBV_CLOSE]   BPTR close(Library* base)                     a seglist when it may be unloaded
//   [LIBV_EXPUNGE] BPTR expunge(Library* base)                   a seglist when it is gone
//   [LIBV_QUERY]   BOOL query(Library* base, ULONG tag, IPTR* storage)   (lib_Flags LIBF_QUERY)
//   [LIBV_USER...] the library's own functions, first argument the base
// Open may hand out a base other than the one on the library list (a per-task opener base with
// its own vectors); CloseLibrary and later calls go through the base the caller holds. exec
// calls Open, Close and Expunge under Forbid; an exception out of a vector or an initialiser is
// caught there (the open fails, a close or expunge returns nothing). A library removes itself from the list in its
// Expunge (Remove(&base->lib_Node)); a returned seglist makes the loader unload the file.

using LIBFUNC = void (*)();

enum : int { LIBV_OPEN = 0, LIBV_CLOSE = 1, LIBV_EXPUNGE = 2, LIBV_QUERY = 3, LIBV_USER = 4 };
// Devices: [0] open [1] close [2] expunge [3] reserved [4] beginio [5] abortio.
enum : int { DEVV_OPEN = 0, DEVV_CLOSE = 1, DEVV_EXPUNGE = 2, DEVV_BEGINIO = 4, DEVV_ABORTIO = 5 };

enum : UBYTE {
  LIBF_SUMMING = 1u << 0,
  LIBF_CHANGED = 1u << 1,
  LIBF_SUMUSED = 1u << 2,
  LIBF_DELEXP = 1u << 3,
  LIBF_QUERY = 0x20,  // the query vector exists
};

struct Library {
  Node lib_Node;  // NT_LIBRARY or NT_DEVICE, ln_Name the library's name
  UBYTE lib_Flags;
  UBYTE lib_pad;
  UWORD lib_NegSize;  // bytes of a jump table made by MakeLibrary in front of the base
  UWORD lib_PosSize;
  UWORD lib_Version;
  UWORD lib_Revision;
  CONST_STRPTR lib_IdString;
  ULONG lib_Sum;
  UWORD lib_OpenCnt;
  LIBFUNC* lib_Vectors;
};

using LibOpenFn = Library* (*)(Library* base, ULONG version);
using LibCloseFn = BPTR (*)(Library* base);
using LibExpungeFn = BPTR (*)(Library* base);
using LibQueryFn = BOOL (*)(Library* base, ULONG tag, IPTR* storage);

// The function in a base's slot, cast to its type: libvector<LibCloseFn>(base, LIBV_CLOSE).
template <typename F>
inline F libvector(const Library* base, int index) {
  return (base && base->lib_Vectors) ? reinterpret_cast<F>(base->lib_Vectors[index]) : nullptr;
}

// exec's own base. lib_Version is at least 50.
struct ExecBase {
  Library LibNode;
};
extern ExecBase* SysBase;

// MakeLibrary: one allocation holding a copy of the vectors (terminated by (LIBFUNC)-1, NULLs
// allowed) followed by a cleared base of dataSize bytes (at least sizeof(Library)); lib_Vectors
// points to the copy. init, when given, is called as Library* init(Library* base, BPTR segList,
// ExecBase* sysbase) and its result is returned. Free a made base with platform::freelibrary.
Library* MakeLibrary(const LIBFUNC* vectors, CONST_APTR structure, APTR init, ULONG dataSize, BPTR segList);
void AddLibrary(Library* library);
// Calls the library's Expunge vector; returns its seglist result (the loader then unloads a file).
BPTR RemLibrary(Library* library);

// OpenLibrary: the library on the system list with that name (loaded first when needed: a
// registered resident, then the file in LIBS:), when its lib_Version >= version and it is not
// made absent; then its Open vector in the calling task. CloseLibrary(NULL) does nothing.
Library* OpenLibrary(CONST_STRPTR name, ULONG version);
void CloseLibrary(Library* library);

// The resident tag a loadable file exports (one symbol, RESIDENT_SYMBOL, C linkage):
//   extern "C" const Resident resident = {RTC_MATCHWORD, &resident, ..., (APTR)libinit, ...};
// The loader checks the match word and the self pointer, then calls rt_Init as
//   Library* libinit(BPTR segList, ExecBase* sysbase)
// which builds the base and AddLibrary's it (a base it returns but did not add is added).
// rt_Name is the name OpenLibrary is asked for.
#define RESIDENT_SYMBOL "resident"

enum : UWORD { RTC_MATCHWORD = 0x4AFC };
enum : UBYTE { RTF_AUTOINIT = 1u << 7, RTF_EXTENDED = 1u << 6, RTF_PPC = 1u << 3, RTF_COLDSTART = 1u << 0 };

struct Resident {
  UWORD rt_MatchWord;
  const Resident* rt_MatchTag;
  CONST_APTR rt_EndSkip;
  UBYTE rt_Flags;
  UBYTE rt_Version;
  UBYTE rt_Type;  // NT_LIBRARY or NT_DEVICE
  BYTE rt_Pri;
  CONST_STRPTR rt_Name;
  CONST_STRPTR rt_IdString;
  APTR rt_Init;
  UWORD rt_Revision;  // with RTF_EXTENDED
  const TagItem* rt_Tags;
};

using ResidentInitFn = Library* (*)(BPTR segList, ExecBase* sysbase);

// ---------------------------------------------------------------------------------------------
// Devices and I/O requests.

struct Unit {
  MsgPort unit_MsgPort;
  UBYTE unit_flags;
  UBYTE unit_pad;
  UWORD unit_OpenCnt;
};

struct Device {
  Library dd_Library;
};

struct IORequest {
  Message io_Message;
  Device* io_Device;
  Unit* io_Unit;
  UWORD io_Command;
  UBYTE io_Flags;
  BYTE io_Error;
};

struct IOStdReq {
  Message io_Message;
  Device* io_Device;
  Unit* io_Unit;
  UWORD io_Command;
  UBYTE io_Flags;
  BYTE io_Error;
  ULONG io_Actual;
  ULONG io_Length;
  APTR io_Data;
  ULONG io_Offset;
};

enum : UWORD {
  CMD_INVALID = 0,
  CMD_RESET,
  CMD_READ,
  CMD_WRITE,
  CMD_UPDATE,
  CMD_CLEAR,
  CMD_STOP,
  CMD_START,
  CMD_FLUSH,
  CMD_NONSTD,
};
enum : UBYTE { IOB_QUICK = 0, IOF_QUICK = 1u << 0 };
enum : BYTE { IOERR_OPENFAIL = -1, IOERR_ABORTED = -2, IOERR_NOCMD = -3, IOERR_BADLENGTH = -4, IOERR_BADADDRESS = -5 };

using DevOpenFn = void (*)(Device* device, IORequest* io, ULONG unit, ULONG flags);  // sets io_Error
using DevCloseFn = BPTR (*)(Device* device, IORequest* io);
using DevExpungeFn = BPTR (*)(Device* device);
using DevBeginIOFn = void (*)(Device* device, IORequest* io);
using DevAbortIOFn = LONG (*)(Device* device, IORequest* io);

// CreateIORequest: size bytes (at least sizeof(IORequest)) of cleared memory, reply port set,
// mn_Length = size; NULL for a NULL port or a smaller size.
IORequest* CreateIORequest(MsgPort* port, ULONG size);
void DeleteIORequest(IORequest* io);
void AddDevice(Device* device);
BPTR RemDevice(Device* device);
// 0 on success (io_Device and io_Unit filled in), else the error (IOERR_OPENFAIL when the
// device does not exist or is made absent).
BYTE OpenDevice(CONST_STRPTR name, ULONG unit, IORequest* io, ULONG flags);
void CloseDevice(IORequest* io);
BYTE DoIO(IORequest* io);      // synchronous; returns io_Error
void SendIO(IORequest* io);    // asynchronous; the device replies to mn_ReplyPort
void BeginIO(IORequest* io);   // the device's BeginIO as the caller set io_Flags
LONG AbortIO(IORequest* io);   // the request completes promptly with IOERR_ABORTED
IORequest* CheckIO(IORequest* io);  // the request when complete, else NULL
BYTE WaitIO(IORequest* io);    // waits for completion, removes the reply from the port, returns io_Error

// ---------------------------------------------------------------------------------------------
// Serial debug output. Every line goes into the capture (platform/exec/serial.h) and, when asked,
// to stderr. kprintf formats with RawDoFmt (platform/exec/rawdofmt.h: %s %ld %lu %lx %lc %%
// with "-", "0", widths and limits); its integer arguments are 32-bit LONG/ULONG. KPrintFArgs
// takes RawDoFmt's argument slots. KPutStr and KPutChar write text as given.

void KPutStr(CONST_STRPTR text);
void KPutChar(LONG character);
void kprintf(CONST_STRPTR format, ...);
void KPrintFArgs(CONST_STRPTR format, const IPTR* args);

// ---------------------------------------------------------------------------------------------
// Our own control API (tests and platform libraries).
namespace platform {

// The size AllocVec/AllocMem/AllocVecPooled handed out for this block; 0 for NULL.
ULONG allocsize(CONST_APTR memory);
// How many blocks of system memory (AllocMem, AllocVec and pooled ones) are allocated now.
uint64_t livememoryblocks();

// Frees a base made by MakeLibrary (jump table and base).
void freelibrary(Library* library);

// Static registration of a resident (built-in libraries and devices, and unit tests' modules):
// OpenLibrary/OpenDevice run its rt_Init (segList 0) when the name is first asked for.
void addresident(const Resident* resident);

// What a device resident's initialiser does: makes the device base from its vectors (open, close,
// expunge, reserved, beginio, abortio, ended by -1), names it and adds it to the system.
// NULL when the base cannot be made.
Device* makedevice(const LIBFUNC* vectors, const char* name, UWORD version, const char* idstring);
void remresident(const Resident* resident);

// A built-in platform library (dos.library, graphics.library, ...): OpenLibrary finds it by
// name; its base (basesize bytes, at least sizeof(Library), cleared) is made at the first open
// after each boot with vectors that count opens, setup (when given) may fill it in, and it is
// freed at shutdown. Register once, e.g. from a static initialiser; registering a name again
// replaces the entry. Such a library's functions are plain global calls, not vectors.
void addbuiltinlibrary(const char* name, UWORD version, UWORD revision, ULONG basesize = sizeof(Library),
                       void (*setup)(Library* base) = nullptr);

// Libraries and devices that OpenLibrary/OpenDevice must not find (as if absent from the
// system); cleared at shutdown.
void setabsent(const char* name, bool absent = true);
bool isabsent(const char* name);

// Joins a process: returns once it has ended (at once when it already has), giving up Forbid and
// counting as waiting for the clock. Its exit code, or -1 for a NULL process.
LONG waitprocess(Process* process);
// The number of processes (made by CreateNewProc) still running.
int runningprocesses();
// Whether a process made by CreateNewProc has ended (TRUE for NULL). Safe from any task, unlike a
// read of its tc_State, which its own thread writes while it runs and waits.
bool processended(const Process* process);

// Runs fn while the calling task counts as waiting for the virtual clock and has given up
// Forbid (taken back after), like a Wait: wrap host blocking calls (joins, condition
// variables) that wait for other tasks. Scopes nest.
template <typename F>
auto idle(F&& fn) -> decltype(fn());
void enteridle();
void leaveidle();

}  // namespace platform

template <typename F>
auto platform::idle(F&& fn) -> decltype(fn()) {
  struct scope {
    scope() { enteridle(); }
    ~scope() { leaveidle(); }
  } s;
  return fn();
}
