/*
 * Default behaviour behind the laboratory controller, for a host that overrides none of it: a copy
 * of the experiment kept for a run and put back afterwards, a plain message for a command, picture
 * saving and a disk space query. The copy lives in snapshot_, so take_snapshot has to come before
 * restore_snapshot, which otherwise returns without touching the laboratory.
 */
#include "lab/app/LabController.h"

#include <filesystem>
#include <unordered_map>

#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Messages.h"

#include <QBuffer>
#include <QByteArray>

namespace tesmora::lab {

// The stand-in run snapshot: copies of the stored fields of every record.
struct LabHost::RecordCopy {
    Experiment exp;
};

namespace {

// The target lists are emptied first, so a target that already held records ends up with just
// those of the source, each as a newly made object.
void CopyRecords(const Experiment& from, Experiment& to)
{
    to.myrq.clear();
    for (int i = 0; i < from.myrq_count(); ++i)
        to.myrq.append(std::make_unique<RONGQI>(from.myrq[i]));
    to.mydg.clear();
    for (int i = 0; i < from.dg_count(); ++i)
        to.mydg.append(std::make_unique<DAOGUAN>(from.mydg[i]));
    to.rq_next_id = from.rq_next_id;
    to.dg_next_id = from.dg_next_id;
    to.myzhu_shi_s = from.myzhu_shi_s;
    to.mybutton = from.mybutton;
    for (size_t k = 0; k < from.myfun_graph.size(); ++k)
        to.myfun_graph[k] = from.myfun_graph[k];
    to.allbl = from.allbl;
    to.allcx = from.allcx;
    to.zoom = from.zoom;
    to.bl_digits = from.bl_digits;
}

} // namespace

void LabHost::take_snapshot(Laboratory& lab)
{
    snapshot_ = std::make_shared<RecordCopy>();
    CopyRecords(lab.exp, snapshot_->exp);
}

void LabHost::restore_snapshot(Laboratory& lab, const std::function<void()>& reload)
{
    if (!snapshot_)
        return;
    // A second copy is put back, not the snapshot itself, so the same snapshot can be restored
    // again.
    Experiment restored;
    CopyRecords(snapshot_->exp, restored);
    // Objects that search their equations themselves keep what they found.
    std::unordered_map<std::string, const RONGQI*> running;
    // Of several objects with one name, try_emplace keeps the first. The pointers lead into
    // lab.exp, so they must be used before clear_lab.
    for (int i = 0; i < lab.exp.myrq_count(); ++i)
        running.try_emplace(lab.exp.myrq[i].name, &lab.exp.myrq[i]);
    for (int i = 0; i < restored.myrq_count(); ++i) {
        RONGQI& r = restored.myrq[i];
        if (r.smart_fcs != 1)
            continue;
        const auto it = running.find(r.name);
        if (it == running.end())
            continue;
        r.fcs = it->second->fcs;
        r.fcs_count = it->second->fcs_count;
        changed_setting(r);
    }
    clear_lab(lab);
    lab.exp = std::move(restored);
    if (reload)
        reload();
}

void LabHost::command(Cmd)
{
    platform::CurrentMessageSink().Info("这个命令在本版本中还不能使用。", kLabTitle);
}

bool LabHost::save_frame(const Bitmap& picture, const std::string& path, std::string& why)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding goes to memory first, so a picture that cannot be encoded leaves the file at path
    // untouched.
    if (!picture.image().save(&buffer, "BMP")) {
        why = "图片不能存成位图";
        return false;
    }
    const platform::TextResult written = platform::WriteFileAtomically(path, bytes.toStdString());
    why = written.ok() ? std::string() : platform::RefusalReason(path, written);
    return written.ok();
}

std::optional<uintmax_t> LabHost::free_disk_space(const std::string& folder)
{
    std::error_code ec;
    const std::filesystem::space_info info = std::filesystem::space(folder, ec);
    if (ec)
        return std::nullopt;
    return info.available;
}

} // namespace tesmora::lab
