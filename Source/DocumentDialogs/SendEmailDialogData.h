// The values of the send-by-e-mail dialog: the attachment's name, its file
// type ("JPEG", "PNG" or "TIFF") and JPEG quality (16.16 fraction), and
// whether JPEG is chosen, which the dialog's quality control follows and
// which is kept between runs. Lives for the time of the dialog.
#pragma once

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "ZkCore/TZkStringUTF8.h"

#include <string>

namespace Halvane::Tavrin
{

class SendEmailDialogData
{
public:
    // The attachment name starts as the document's name the caller gives.
    explicit SendEmailDialogData(const TZkStringUTF8& imageName = TZkStringUTF8());
    SendEmailDialogData(const SendEmailDialogData&) = delete;
    SendEmailDialogData& operator=(const SendEmailDialogData&) = delete;

    void onFileTypeChanged(const DataBinding::IDataSource* source);

    const TZkStringUTF8& imageName() const { return mImageName.getValue(); }
    const std::wstring& fileType() const { return mFileType.getValue(); }
    int jpegQuality() const { return mJPEGQuality.getValue(); }
    bool jpegSelected() const { return mJPEGSelected.getValue(); }

private:
    DataBinding::DataSource<TZkStringUTF8> mImageName;
    DataBinding::DataSource<std::wstring> mFileType;
    DataBinding::DataSource<int> mJPEGQuality;
    DataBinding::DataSource<bool> mJPEGSelected;
    DataBinding::ReflectBinding<SendEmailDialogData> mFileTypeBinding;
};

} // namespace Halvane::Tavrin
