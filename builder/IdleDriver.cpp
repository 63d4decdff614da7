#include "builder/IdleDriver.h"

#include <utility>

namespace tesmora::builder {

IdleDriver::IdleDriver(QObject* parent, std::function<bool()> idleCall, std::function<bool()> frameWanted)
    : QObject(parent), idleCall_(std::move(idleCall)), frameWanted_(std::move(frameWanted))
{
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &IdleDriver::Tick);
}

void IdleDriver::Want()
{
    owed_ = true;
    if (!timer_.isActive())
        timer_.start();
}

void IdleDriver::Stop()
{
    owed_ = false;
    timer_.stop();
}

void IdleDriver::Tick()
{
    const bool drew = idleCall_();
    if (drew)
        owed_ = false;
    // Checked after every call, whether it drew or not: with nothing owed
    // and nothing wanted the timer stops until the next change.
    if (!owed_ && !frameWanted_())
        timer_.stop();
}

} // namespace tesmora::builder
