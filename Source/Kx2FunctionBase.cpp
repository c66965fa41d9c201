#include "Kx2FunctionBase.h"

#include "FrameKx2Base.h"

QString TKx2FrameWrapperFunction::GetFunctionName() const {
    return m_frame->GetFrameName();
}
int TKx2FrameWrapperFunction::GetFunctionCategory() const {
    return m_frame->GetFrameCategory();
}
int TKx2FrameWrapperFunction::GetFunctionGroupIndex() const {
    return m_frame->GetFrameGroupIndex();
}
int TKx2FrameWrapperFunction::GetFunctionMenuItemIndex() const {
    return m_frame->GetFrameMenuItemIndex();
}
QString TKx2FrameWrapperFunction::GetMenuCaption() const {
    return m_frame->GetMenuCaption();
}
QString TKx2FrameWrapperFunction::GetTitleCaption() const {
    return m_frame->GetTitleCaption();
}
QString TKx2FrameWrapperFunction::GetRequireEntitlement() const {
    return m_frame->GetRequireEntitlement();
}
bool TKx2FrameWrapperFunction::GetIsVisible() const {
    return m_frame->GetIsVisible();
}
