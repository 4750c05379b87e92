#pragma once
// The customer photo thumbnail as the pages of other folders place it (the front desk's
// customer panel), without the frame's own header.

class QBoxLayout;
class QSize;
class TPhotoFile;
class TPhotoFrame;

// Adds to the layout a thumbnail frame of the photo, its picture pictureSize; the frame is a
// child of the layout's widget and goes with it.
TPhotoFrame* AddPhotoThumbnail(QBoxLayout* layout, const TPhotoFile* photo, const QSize& pictureSize);
