/*
 * Routes an open by interface name, through one process-wide table, to the live bus registered
 * there, and returns a port that works directly on that bus's queues, counters and fault settings.
 * An accepted write goes to the log and then to the script; reads drain ToHost. The port looks its
 * bus up again before each use, so it may outlive it. Nothing here locks, so buses, ports and
 * callbacks belong on one thread.
 */
#include "fake_can_bus.h"
#include <QHash>

namespace {

QHash<QString, FakeCanBus*>& FakeBuses()
{
    static QHash<QString, FakeCanBus*> buses;
    return buses;
}

class FakeCanPort : public CanBusPort {
public:
    FakeCanPort(const QString& Name, FakeCanBus* Bus) : name_(Name), bus_(Bus) { ++bus_->Opens; }
    ~FakeCanPort() override
    {
        if (FakeCanBus* b = bus())
            ++b->Closes;
    }
    bool Write(const CanBusFrame& F) override
    {
        FakeCanBus* b = bus();
        if (!b)
            return false;
        // A refused write uses up one count and is neither logged nor shown to the script.
        if (b->RefuseWrites > 0) {
            --b->RefuseWrites;
            return false;
        }
        b->Written.push_back(F);
        if (b->OnWrite)
            b->OnWrite(F);
        return true;
    }
    bool Read(CanBusFrame& F) override
    {
        FakeCanBus* b = bus();
        if (!b)
            return false;
        // Frames that OnIdle queues are returned by the next Read, as this one still reports
        // empty.
        if (b->ToHost.empty()) {
            if (b->OnIdle)
                b->OnIdle();
            return false;
        }
        F = b->ToHost.front();
        b->ToHost.pop_front();
        return true;
    }
    void Clear() override
    {
        if (FakeCanBus* b = bus()) {
            b->ToHost.clear();
            ++b->Clears;
        }
    }

private:
    // The bus may be gone before the port (a test that ends first); then the
    // port is dead, never dangling.
    FakeCanBus* bus() const { return FakeBuses().value(name_) == bus_ ? bus_ : nullptr; }
    QString name_;
    FakeCanBus* bus_;
};

class FakeBackend : public CanBusBackend {
public:
    bool SpeedSettable(const QString& Interface) override
    {
        FakeCanBus* b = FakeCanBus::Find(Interface);
        return b && b->SpeedSettable;
    }
    std::unique_ptr<CanBusPort> Open(const QString& Interface, int BitRate, bool SetRate, QString& Err) override
    {
        FakeCanBus* b = FakeCanBus::Find(Interface);
        if (b)
            ++b->OpenTries;
        if (!b || b->FailOpen) {
            Err = QStringLiteral("CAN interface %1 cannot be opened").arg(Interface);
            return nullptr;
        }
        // Without SetRate, BitRates stays as it was and FailSpeed has no effect.
        if (SetRate) {
            if (b->FailSpeed) {
                Err = QStringLiteral("CAN interface %1 refused %2 bit/s").arg(Interface).arg(BitRate);
                return nullptr;
            }
            b->BitRates.push_back(BitRate);
        }
        return std::make_unique<FakeCanPort>(Interface, b);
    }
};

} // namespace

FakeCanBus::FakeCanBus(const QString& Name) : name_(Name)
{
    // Registered with the first bus and for good: a port may outlive its bus.
    static FakeBackend backend;
    static const bool registered = (SetCanBusBackend(FakeCanPlugin, &backend), true);
    (void)registered;
    FakeBuses().insert(Name, this);
}

FakeCanBus::~FakeCanBus()
{
    // If a later bus took over the name, its entry must stay.
    if (FakeBuses().value(name_) == this)
        FakeBuses().remove(name_);
}

void FakeCanBus::SendData(uint32_t Id, std::initializer_list<uint8_t> Bytes)
{
    CanBusFrame f;
    f.Id = Id;
    // Bytes past the eighth are dropped: ten given leave Len at 8.
    for (uint8_t b : Bytes)
        if (f.Len < 8)
            f.Data[f.Len++] = b;
    Send(f);
}

FakeCanBus* FakeCanBus::Find(const QString& Name) { return FakeBuses().value(Name); }
