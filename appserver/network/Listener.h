#pragma once
#include "network/WorkerPool.h"

#include <QTcpServer>

namespace appserver {

// Accepts connections on the main thread and passes each socket on to the worker pool.
class Listener : public QTcpServer {
public:
    explicit Listener(WorkerPool& pool) : pool_(pool) {}

protected:
    void incomingConnection(qintptr descriptor) override { pool_.Adopt(descriptor); }

private:
    WorkerPool& pool_;
};

}  // namespace appserver
