// CPortavel: the one object, its backends and device table, immediate messages.
// Performances are in portavel_perform.cpp, input in portavel_input.cpp.
#include "platform/devices/portavel.h"

#include "platform/devices/portavel_private.h"

#include <algorithm>

namespace {

// The process's one device library.
std::atomic<CPortavel*> g_portavel{nullptr};

// Controllers that silence a channel: all notes off, then all sound off.
constexpr std::uint8_t kAllNotesOff = 123;
constexpr std::uint8_t kAllSoundOff = 120;

}  // namespace

// The default constructor hands the backends from MakeSelectedBackends to the vector constructor,
// where all three constructors end up.
CPortavel::CPortavel() : CPortavel(MakeSelectedBackends()) {}

// Wraps a single backend in a vector. A null backend gives an empty vector, so the library still
// starts, with no backends and an empty device table.
CPortavel::CPortavel(std::unique_ptr<CPVBackend> backend)
    : CPortavel([&] {
          std::vector<std::unique_ptr<CPVBackend>> backends;
          if (backend)
              backends.push_back(std::move(backend));
          return backends;
      }()) {}

// m_clock is set from GetClockMs in the initializer list, before the body runs, so device time
// zero is this construction. The steps then run in order: make the pacer, attach the backends,
// start the pacer's thread, register the object globally.
CPortavel::CPortavel(std::vector<std::unique_ptr<CPVBackend>> backends) : m_clock(GetClockMs()) {
    // The pacer exists before the backends attach, as input may arrive from then on;
    // its thread starts once the table is there.
    m_pacer = std::make_unique<CPVPacer>(m_clock, [this] { return RunPass(); });
    Attach(std::move(backends));
    m_pacer->Start();
    // The first one made is the process's; a second (a test's nested one) is not.
    CPortavel* none = nullptr;
    g_portavel.compare_exchange_strong(none, this);
}

// Teardown runs in a fixed order. Unregister, refuse new input, end the pacer thread, then close
// the devices and stop the waves under the device lock, and only then destroy the backends.
CPortavel::~CPortavel() {
    CPortavel* self = this;
    // Clears the global slot only while it still points at this object, so destroying a nested
    // second library leaves the first one registered.
    g_portavel.compare_exchange_strong(self, nullptr);
    {
        // Input that still arrives from here on is dropped at the sink.
        std::lock_guard lock(m_lock);
        m_accepting = false;
    }
    // The thread next: after this no callback of the system runs.
    m_pacer.reset();
    {
        std::lock_guard devices(m_deviceLock);
        for (int kind : {PV_MIDI, PV_WAVE})
            for (int direction : {PV_INPUT, PV_OUTPUT})
                for (const auto& device : m_table.GetDevices(kind, direction))
                    CloseLocked(*device);
        // Runs after every device is closed; each backend is asked to stop its waves with argument
        // 0.
        for (const auto& backend : m_backends)
            backend->StopWaves(0);
    }
    // The backends' own threads end while everything their sinks reach still stands.
    m_backends.clear();
}

// An atomic load: null before the first library exists and after the registered one is destroyed.
CPortavel* CPortavel::GetPortavel() {
    return g_portavel.load();
}

// Each backend gets its own Sink, made before Attach because Attach receives it. Null entries and
// backends whose Attach fails are dropped; a failed backend's sink goes with it at the end of the
// iteration. Kept backends and sinks are pushed together, so m_sinks[i] belongs to m_backends[i].
// The table is built once after the loop, even when nothing attached.
void CPortavel::Attach(std::vector<std::unique_ptr<CPVBackend>> backends) {
    std::lock_guard devices(m_deviceLock);
    for (auto& backend : backends) {
        if (!backend)
            continue;
        auto sink = std::make_unique<Sink>(*this, *backend);
        // A backend whose sound system is missing is left out: the layer still starts.
        if (!backend->Attach(m_clock, *sink))
            continue;
        m_backends.push_back(std::move(backend));
        m_sinks.push_back(std::move(sink));
    }
    BuildTableLocked();
}

// Devices are numbered from the backends in attachment order. m_lock is taken while the device
// lock is already held, which keeps the header's lock order. Example: MIDI outputs with
// schedule-ahead 0, 20 and 5 give m_outputAhead {0, 20, 5} and m_ahead 20. Both arrays are indexed
// by the kind value itself.
void CPortavel::BuildTableLocked() {
    std::vector<CPVBackend*> backends;
    for (const auto& backend : m_backends)
        backends.push_back(backend.get());
    m_table.Build(backends);
    std::lock_guard lock(m_lock);
    for (int kind : {PV_MIDI, PV_WAVE}) {
        m_outputAhead[kind].clear();
        m_ahead[kind] = 0;
        for (const auto& device : m_table.GetDevices(kind, PV_OUTPUT)) {
            const DWORD ahead = device->GetBackend().GetScheduleAhead();
            m_outputAhead[kind].push_back(ahead);
            m_ahead[kind] = std::max(m_ahead[kind], ahead);
        }
    }
}

// A linear search for an exact name match; with duplicate names the first backend attached wins.
CPVBackend* CPortavel::FindBackend(const std::string& name) const {
    std::lock_guard devices(m_deviceLock);
    for (const auto& backend : m_backends)
        if (backend->GetName() == name)
            return backend.get();
    return nullptr;
}

// The mode is ignored and the answer is always 1, whether or not the table was rebuilt.
int CPortavel::Initialize(int /*mode*/) {
    std::lock_guard devices(m_deviceLock);
    // Devices come and go (a keyboard plugged in) between activations; while one is open
    // the numbers callers hold must keep their meaning, so the table stays.
    if (!m_table.IsAnyOpen())
        BuildTableLocked();
    return 1;
}

// Only sets the flag and opens or closes nothing. With PV_ALL_DEVICES it answers 1 even when the
// list is empty.
int CPortavel::EnableDevice(int kind, int direction, int index, int enable) {
    std::lock_guard devices(m_deviceLock);
    if (index == PV_ALL_DEVICES) {
        for (const auto& device : m_table.GetDevices(kind, direction))
            device->m_enabled = enable != 0;
        return 1;
    }
    CPVDevice* device = m_table.Find(kind, direction, index);
    if (!device)
        return 0;
    device->m_enabled = enable != 0;
    return 1;
}

// Keeps trying every enabled device after a failure, so one bad device does not keep the others
// closed. The answer is 0 if any failed. Already-open devices count as successes through
// OpenLocked.
int CPortavel::OpenDevices() {
    std::lock_guard devices(m_deviceLock);
    int result = 1;
    for (int kind : {PV_MIDI, PV_WAVE})
        for (int direction : {PV_INPUT, PV_OUTPUT})
            for (const auto& device : m_table.GetDevices(kind, direction))
                if (device->m_enabled && !OpenLocked(*device))
                    result = 0;
    return result;
}

// Devices that are disabled or not open are passed over silently and do not count as failures.
int CPortavel::StartDevices() {
    std::lock_guard devices(m_deviceLock);
    int result = 1;
    for (int kind : {PV_MIDI, PV_WAVE})
        for (int direction : {PV_INPUT, PV_OUTPUT}) {
            // A wave input records from its synchronised start (SyncStart) only.
            if (kind == PV_WAVE && direction == PV_INPUT)
                continue;
            for (const auto& device : m_table.GetDevices(kind, direction))
                if (device->m_enabled && device->m_open && !StartLocked(*device))
                    result = 0;
        }
    return result;
}

// Ignores the enabled flag: every open device is closed, and the answer is always 1.
int CPortavel::CloseDevices() {
    std::lock_guard devices(m_deviceLock);
    for (int kind : {PV_MIDI, PV_WAVE})
        for (int direction : {PV_INPUT, PV_OUTPUT})
            for (const auto& device : m_table.GetDevices(kind, direction))
                CloseLocked(*device);
    return 1;
}

int CPortavel::OpenDevice(int kind, int direction, int index) {
    std::lock_guard devices(m_deviceLock);
    CPVDevice* device = m_table.Find(kind, direction, index);
    return device ? OpenLocked(*device) : 0;
}

int CPortavel::CloseDevice(int kind, int direction, int index) {
    std::lock_guard devices(m_deviceLock);
    CPVDevice* device = m_table.Find(kind, direction, index);
    if (!device)
        return 0;
    CloseLocked(*device);
    return 1;
}

// Unlike StartDevices, this starts any kind, wave inputs included, but only once the device is
// open. A device that is already started answers 1.
int CPortavel::SyncStart(int kind, int direction, int index) {
    std::lock_guard devices(m_deviceLock);
    CPVDevice* device = m_table.Find(kind, direction, index);
    return device && device->m_open ? StartLocked(*device) : 0;
}

// Does nothing for an open device. Only a wave device passes its format to the backend; a MIDI
// device passes null. m_open takes the backend's answer, so a failed open leaves the device
// closed.
int CPortavel::OpenLocked(CPVDevice& device) {
    if (device.m_open)
        return 1;
    const WAVEFORMATEX* format = device.GetKind() == PV_WAVE ? &device.GetFormat().format : nullptr;
    device.m_open = device.GetBackend().Open(device.GetKind(), device.GetDirection(), device.GetLocalIndex(), format);
    return device.m_open ? 1 : 0;
}

// Does not check m_open itself; every caller checks it first.
int CPortavel::StartLocked(CPVDevice& device) {
    if (device.m_started)
        return 1;
    device.m_started = device.GetBackend().Start(device.GetKind(), device.GetDirection(), device.GetLocalIndex());
    return device.m_started ? 1 : 0;
}

// Clears m_started along with m_open, so a device opened again must be started again.
void CPortavel::CloseLocked(CPVDevice& device) {
    if (!device.m_open)
        return;
    device.GetBackend().Close(device.GetKind(), device.GetDirection(), device.GetLocalIndex());
    device.m_open = false;
    device.m_started = false;
}

int CPortavel::GetDeviceCount(int kind, int direction) {
    std::lock_guard devices(m_deviceLock);
    return m_table.GetCount(kind, direction);
}

const PV_DevCaps* CPortavel::GetDeviceCaps(int kind, int direction, int index) {
    std::lock_guard devices(m_deviceLock);
    CPVDevice* device = m_table.Find(kind, direction, index);
    return device ? &device->GetCaps() : nullptr;
}

std::string CPortavel::GetDeviceDescription(int kind, int direction, int index) {
    std::lock_guard devices(m_deviceLock);
    CPVDevice* device = m_table.Find(kind, direction, index);
    return device ? device->GetInfo().description : std::string();
}

const PV_DevFormat* CPortavel::GetDeviceFormat(int kind, int direction, int index) {
    std::lock_guard devices(m_deviceLock);
    CPVDevice* device = m_table.Find(kind, direction, index);
    return device && kind == PV_WAVE ? &device->GetFormat() : nullptr;
}

// Bad arguments are refused before the lock is taken. A format with no number (FindFormat
// negative) skips the supported-mask test. Format number 3, for example, needs bit 8 (1u << 3) set
// in the supported mask. A closed device only records the format; an open one asks the backend
// first.
int CPortavel::SetDeviceFormat(int kind, int direction, int index, const WAVEFORMATEX* format) {
    if (kind != PV_WAVE || !format || !CPVDevice::IsPlayableFormat(*format))
        return 0;
    std::lock_guard devices(m_deviceLock);
    CPVDevice* device = m_table.Find(kind, direction, index);
    if (!device)
        return 0;
    const int number = CPVDevice::FindFormat(*format);
    if (number >= 0 && !(device->GetFormat().supported & (1u << number)))
        return 0;
    if (device->m_open) {
        switch (device->GetBackend().SetFormat(kind, direction, device->GetLocalIndex(), *format)) {
        // The record is updated only after the backend answers CHANGED, or when the device is
        // closed. KEPT leaves the old format in place.
        case PVFormatResult::CHANGED:
            break;
        case PVFormatResult::KEPT:
            return 0;
        case PVFormatResult::LOST:
            // Counted as open it would stay silent and deliver nothing; closed, the
            // next use opens it again and its users see the failure.
            device->m_open = false;
            device->m_started = false;
            return 0;
        }
    }
    device->SetFormat(*format);
    return 1;
}

int CPortavel::IsDeviceOpen(int kind, int direction, int index) {
    std::lock_guard devices(m_deviceLock);
    const CPVDevice* device = m_table.Find(kind, direction, index);
    return device && device->m_open ? 1 : 0;
}

// The backend is asked only for an open device; a closed or unknown one answers 0.
int CPortavel::IsDeviceHeard(int kind, int direction, int index) {
    std::lock_guard devices(m_deviceLock);
    const CPVDevice* device = m_table.Find(kind, direction, index);
    return device && device->m_open && device->GetBackend().IsHeard(kind, direction, device->GetLocalIndex()) ? 1
                                                                                                             : 0;
}

std::string CPortavel::GetDeviceName(int kind, int direction, int index) {
    std::lock_guard devices(m_deviceLock);
    const CPVDevice* device = m_table.Find(kind, direction, index);
    return device ? device->GetInfo().name : std::string();
}

// FillFormat turns the number into a record; an unknown number answers 0 before any lock is taken.
int CPortavel::SetDeviceFormat(int kind, int direction, int index, int formatNumber) {
    WAVEFORMATEX format;
    if (!CPVDevice::FillFormat(&format, formatNumber))
        return 0;
    return SetDeviceFormat(kind, direction, index, &format);
}

// Find rejects numbers outside the table, and a closed output is treated like one that does not
// exist.
CPVDevice* CPortavel::FindOpenMidiOutLocked(int device) const {
    CPVDevice* found = m_table.Find(PV_MIDI, PV_OUTPUT, device);
    return found && found->m_open ? found : nullptr;
}

void CPortavel::SendLocked(CPVDevice& device, const CPVMidiOut& message) {
    device.GetBackend().SendMidi(device.GetLocalIndex(), message);
}

// Stamps the message with the current device time. out.bytes points at the caller's buffer, so
// that buffer must stay valid for the whole SendMidi call.
void CPortavel::SendNowLocked(CPVDevice& device, const std::uint8_t* bytes, std::size_t length,
                              PV_Origin origin) {
    CPVMidiOut out;
    out.time = m_clock.Now();
    out.bytes = bytes;
    out.length = length;
    out.origin = origin;
    SendLocked(device, out);
}

int CPortavel::SendNow(int device, const std::uint8_t* bytes, std::size_t length, PV_Origin origin) {
    std::lock_guard devices(m_deviceLock);
    CPVDevice* output = FindOpenMidiOutLocked(device);
    if (!output)
        return 0;
    SendNowLocked(*output, bytes, length, origin);
    return 1;
}

// UnpackShortMsg writes at most three bytes. A length of 0 means the word is not sendable, and it
// is refused before any lock is taken.
int CPortavel::SendShort(int device, DWORD message, PV_Origin origin) {
    std::uint8_t bytes[3];
    const std::size_t length = UnpackShortMsg(message, bytes);
    if (!length)
        return 0;
    return SendNow(device, bytes, length, origin);
}

int CPortavel::SendMidiMsg(int device, DWORD message, int /*flag*/) {
    return SendShort(device, message, PV_ORIGIN_IMMEDIATE);
}

// The off word is unpacked first only to check it, so a bad off sends nothing at all. If sending
// the on fails, nothing is scheduled. Example: now 5000 with ms 250 gives a release time of 5250,
// kept in 64 bits, while the event's own time field is cut to a DWORD. The note-off is queued with
// tag 0. WakeAt keeps the pacer from sleeping past it.
int CPortavel::SendMidiNote(int device, DWORD on, DWORD off, DWORD ms, int /*flag*/) {
    std::uint8_t bytes[3];
    if (!UnpackShortMsg(off, bytes) || !SendShort(device, on, PV_ORIGIN_IMMEDIATE))
        return 0;
    // The note-off waits in the queue of performed events, so that it leaves by itself
    // at its time even while nothing else plays.
    const std::uint64_t time = m_clock.Now() + ms;
    {
        std::lock_guard lock(m_lock);
        ScheduleLocked(CPVEventData::MakeShort(static_cast<DWORD>(time), device, off), time, 0,
                       PV_ORIGIN_IMMEDIATE);
    }
    m_pacer->WakeAt(time);
    return 1;
}

// The length is bounded by kMaxSysExLength before the copy, so a huge length never allocates. Null
// or empty input answers 0.
int CPortavel::SendSysExMsg(int device, const std::uint8_t* buffer, DWORD length, int /*flag*/) {
    if (!buffer || !length || length > kMaxSysExLength)
        return 0;
    // Copied before anything else, so that the caller may reuse its buffer at once.
    const std::vector<std::uint8_t> bytes(buffer, buffer + length);
    return SendNow(device, bytes.data(), bytes.size(), PV_ORIGIN_IMMEDIATE);
}

// Every message shares one timestamp. Each open output gets 16 × 2 = 32 control changes,
// all-notes-off before sound-off on each channel. Channel 5 gets status 0xB5. The result is not
// checked, and closed outputs are skipped.
void CPortavel::OnPanicButton() {
    std::lock_guard devices(m_deviceLock);
    const std::uint64_t now = m_clock.Now();
    for (const auto& device : m_table.GetDevices(PV_MIDI, PV_OUTPUT)) {
        if (!device->m_open)
            continue;
        for (std::uint8_t channel = 0; channel < 16; ++channel) {
            for (std::uint8_t controller : {kAllNotesOff, kAllSoundOff}) {
                // The local array lives for the whole inner iteration, which covers the SendLocked
                // call that reads it.
                const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0xB0 | channel), controller, 0};
                CPVMidiOut out;
                out.time = now;
                out.bytes = bytes;
                out.length = 3;
                out.origin = PV_ORIGIN_IMMEDIATE;
                SendLocked(*device, out);
            }
        }
    }
}

// Returns at once with no pacer, or on the pacer's own thread, where waiting for the pass would
// mean waiting on itself.
void CPortavel::WaitForDeviceThread() {
    if (m_pacer && !m_pacer->IsPacerThread())
        m_pacer->WaitForPass();
}
