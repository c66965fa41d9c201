/*
 * Gathers the rows of a subscription list into one record per file name and announces changes to
 * listeners. The first user starts the subscription: the list is fetched, the rows it already
 * holds are replayed through ProcessRow, and later deliveries take the same path. The last release
 * stops listening but keeps the list and the records.
 */
#include "SpanFileProcessor.h"

#include "OrderServerLists.h"
#include "subItem.h"
#include "subMgr.h"

namespace spanfile {

TSpanFileProcessor*& spanInstalled() {
    static TSpanFileProcessor* processor = nullptr;
    return processor;
}

const QByteArray kRowProcedure = QByteArrayLiteral("TSpanFileProcessor.ProcessRow");

}  // namespace spanfile

using namespace spanfile;

TSpanFileProcessor::TSpanFileProcessor(std::function<TsubListData*()> source) : m_source(std::move(source)) {}

TSpanFileProcessor::~TSpanFileProcessor() {
    if (m_list && m_listening)
        m_list->DeleteOnData(kRowProcedure, this);
    // Another processor may be installed by now, so the pointer is cleared only when it is this
    // one.
    if (spanInstalled() == this)
        spanInstalled() = nullptr;
}

TSpanFileProcessor* TSpanFileProcessor::GetInstance() {
    if (spanInstalled())
        return spanInstalled();
    // Kept to the end of the program: its rows are the day's, whoever opens the view.
    static TSpanFileProcessor* program =
        new TSpanFileProcessor([] { return OpenOrderServerList(QStringLiteral("SPANFILE")); });
    return program;
}

void TSpanFileProcessor::SetInstance(TSpanFileProcessor* processor) {
    spanInstalled() = processor;
}

void TSpanFileProcessor::AddUser() {
    if (m_users++ == 0)
        Subscribe();
}

void TSpanFileProcessor::ReleaseUser() {
    if (m_users == 0)
        return;
    if (--m_users > 0)
        return;
    // m_list stays set, so the next first user replays the rows it holds without asking m_source
    // again.
    m_listening = false;
    if (m_list)
        m_list->DeleteOnData(kRowProcedure, this);
}

void TSpanFileProcessor::Subscribe() {
    // A source that gave null is asked again when the user count next rises from 0 to 1.
    if (!m_list && m_source)
        m_list = m_source();
    if (!m_list)
        return;
    // m_listening is still false here, so replayed rows update the records without firing an
    // event.
    if (m_list->state == 1 || m_list->state == 3)
        for (int i = 0; i < m_list->getDataCount(); ++i)
            ProcessRow(m_list->rowAt(i));
    m_listening = true;
    m_list->AddOnData(kRowProcedure, this, [this](void* row) { ProcessRow(row); }, QStringLiteral("TSpanFileProcessor"));
}

void TSpanFileProcessor::ProcessRow(void* sender) {
    auto* row = static_cast<TsubItem*>(sender);
    if (!row || (row->state != 1 && row->state != 3))
        return;
    const QString name = row->getValue(0).trimmed();
    if (name.isEmpty())
        return;
    TSpanData* data = m_byName.value(name);
    if (!data) {
        // Each record has its own heap allocation, so pointers in m_byName and with listeners
        // survive the vector's growth.
        m_rows.push_back(std::make_unique<TSpanData>());
        data = m_rows.back().get();
        data->FileName = name;
        m_byName.insert(name, data);
    }
    data->Exchange = row->getValue(25);
    data->SpanDate = row->getValue(501);
    data->UpdateTime = row->getValue(33);
    if (m_listening)
        m_notifier.FireChannelizedEvent(CID_SPANFILEUPDATE, data);
}

TNotifyHandle TSpanFileProcessor::RegisterListener(TObjectRef owner, std::function<void(TSpanData*)> callback) {
    return m_notifier.ListenChannel(
        CID_SPANFILEUPDATE,
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            if (TSpanData* data = event.as<TSpanData>())
                callback(data);
        },
        owner);
}

void TSpanFileProcessor::RemoveListener(TObjectRef owner) {
    m_notifier.RemoveChannelizedCallback(CID_SPANFILEUPDATE, owner);
}
