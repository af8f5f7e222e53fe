/*
 * Paints the preview in two layers: a cached image of the parts without the bubble, and a shown
 * bubble drawn afresh on top. A model notification discards the cache and lets wakeTalk() decide
 * whether the ticker has to run. Each tick goes through advanceTalk(), which steps the bubble's
 * skeleton and asks for a repaint. The ticker starts only in a visible view and stops once the
 * bubble's track has nothing left to play. Part boxes come from the model relative to the body
 * box, and bodyRect() anchors them in the widget.
 */
#include "widgets/fluzz_widget_view/fluzz_widget_view.h"

#include <QPainter>
#include <algorithm>

namespace fluzz {

namespace {
constexpr float kLongestStep = 0.1f;  // seconds; after a stall the bubble slows, never jumps
constexpr int kPaintMargin = 2;       // antialiased edges reach past the boxes

// The part's skeleton fitted to contain its bounds in a box of `size` at the origin.
void fitInto(QPainter& p, const QSizeF& size, const skeleton::Bounds& b) {
  // The smaller ratio keeps the whole bounds inside: a 300 by 200 box with 100 by 100 bounds gives
  // min(3, 2) = 2. Width and height of the bounds must be positive, which paintPart() checks
  // first.
  const double f = std::min(size.width() / b.width, size.height() / b.height);
  p.translate(size.width() / 2.0, size.height() / 2.0);
  p.scale(f, f);
  // The bounds have y up and the painter y down, so their centre sits at minus its y on screen and
  // the shift back to the origin adds y.
  p.translate(-(b.x + b.width / 2.0), b.y + b.height / 2.0);
}

// The part box as drawn, turned about its anchor (the right-hand item).
QTransform partTransform(const QRectF& box, const PreviewPart& part) {
  QTransform t;
  t.translate(box.left(), box.top());
  if (part.rotation != 0) {
    // Alignment -1..1 becomes 0..size: anchor (0, 0.5) in a 100 by 80 box is the point (50, 60).
    // The last call applies first, so that point moves to the origin, the box turns, and the point
    // moves back.
    const QPointF a((part.anchor.x() + 1) / 2 * box.width(), (part.anchor.y() + 1) / 2 * box.height());
    t.translate(a.x(), a.y());
    t.rotate(part.rotation);
    t.translate(-a.x(), -a.y());
  }
  return t;
}
}  // namespace

FluzzWidgetView::FluzzWidgetView(FluzzWidgetViewModel& model, QWidget* parent)
    : QWidget(parent), _model(model) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(kBoxSide, kBoxSide);
  _ticker.setStartValue(0.0);
  _ticker.setEndValue(1.0);
  _ticker.setDuration(1000);
  _ticker.setLoopCount(-1);
  // The animated value is ignored; the ticker only gives a regular call, and the clock gives the
  // step. A gap of 700 ms advances the bubble by 0.1 s.
  connect(&_ticker, &QVariantAnimation::valueChanged, this, [this] {
    const qint64 now = _clock.elapsed();
    const float dt = static_cast<float>(now - _lastMs) / 1000.0f;
    _lastMs = now;
    advanceTalk(std::min(dt, kLongestStep));
  });
  _subscription = _model.addListener([this] { modelChanged(); });
  // Comes after the listener is set, so that a notification sent during loading reaches this view.
  _model.ensureLoaded();
}

void FluzzWidgetView::modelChanged() {
  // Any notification lands here, a switch of the bubble included, so that also costs a new still
  // picture.
  _stillValid = false;
  update();
  wakeTalk();
}

void FluzzWidgetView::setDisplayScale(double scale) {
  if (_displayScale == scale) return;
  _displayScale = scale;
  update();
}

QRectF FluzzWidgetView::bodyRect() const {
  const QSizeF body = _model.bodySize();
  // The bottom centre is (250, 482), so a 60 by 90 body has its top left at (220, 392).
  const QPointF bottomCentre(kBoxSide / 2.0, kBoxSide - kLift + kDrop);
  return {bottomCentre.x() - body.width() / 2, bottomCentre.y() - body.height(), body.width(), body.height()};
}

QRectF FluzzWidgetView::partRect(const PreviewPart& part) const {
  return part.box.translated(bodyRect().topLeft());
}

void FluzzWidgetView::paintPart(QPainter& painter, const PreviewPart& part) const {
  if (!part.drawable || part.fitted.empty() || part.fitted.width <= 0 || part.fitted.height <= 0) return;
  const QRectF box = partRect(part);
  painter.save();
  painter.setTransform(partTransform(box, part), true);
  fitInto(painter, box.size(), part.fitted);
  part.drawable->draw(painter);
  painter.restore();
}

void FluzzWidgetView::paintStill() {
  _stillSilhouette = !_model.isAcquired();
  QRectF covered;
  for (const auto& part : _model.fluzzWidget()) {
    if (!part.drawable || part.part.type == FluzzPartType::charTalk) continue;
    const QRectF box = partRect(part);
    covered |= partTransform(box, part).mapRect(QRectF(QPointF(0, 0), box.size()));
  }
  // Clipping to the widget bounds the image's size; what a part draws outside the widget is not
  // cached.
  _stillRect = covered.toAlignedRect()
                   .adjusted(-kPaintMargin, -kPaintMargin, kPaintMargin, kPaintMargin)
                   .intersected(rect());
  const qreal dpr = devicePixelRatioF();
  _still = QImage(_stillRect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  _still.setDevicePixelRatio(dpr);
  _still.fill(Qt::transparent);
  // Without a drawable part the rectangle, and so the image, can be empty, and a painter cannot
  // work on a null image.
  if (!_stillRect.isEmpty()) {
    QPainter p(&_still);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-_stillRect.topLeft());
    for (const auto& part : _model.fluzzWidget()) {
      if (part.part.type != FluzzPartType::charTalk) paintPart(p, part);
    }
    if (_stillSilhouette) {
      // Drops the shift to the cached area, so the fill can start at (0, 0). SourceAtop keeps the
      // alpha already there, so transparent surroundings stay transparent.
      p.resetTransform();
      p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
      p.fillRect(QRect(QPoint(0, 0), _stillRect.size()), QColor::fromRgbF(0, 0, 0, kSilhouetteOpacity));
    }
  }
  _stillValid = true;
  ++_stillPaints;
}

void FluzzWidgetView::paintEvent(QPaintEvent*) {
  if (!_model.isLoaded()) return;
  // The two flags are opposites while the cache is current, so equal values mean the acquired
  // state has flipped since it was painted.
  if (!_stillValid || _stillSilhouette == _model.isAcquired()) paintStill();
  QPainter p(this);
  if (_displayScale != 1.0) {
    p.translate(kBoxSide / 2.0, kBoxSide / 2.0);
    p.scale(_displayScale, _displayScale);
    p.translate(-kBoxSide / 2.0, -kBoxSide / 2.0);
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(_stillRect.topLeft(), _still);

  // A bubble playing "hide_all" shows nothing: only a shown one is drawn.
  PreviewPart* talk = _model.showNewTalk() ? _model.talkPart() : nullptr;
  if (!talk) return;
  p.setRenderHint(QPainter::Antialiasing);
  if (!_stillSilhouette) {
    paintPart(p, *talk);
    return;
  }
  // The bubble joins the silhouette through a layer of its own.
  const QRect area = talkDirtyRect();
  const qreal dpr = devicePixelRatioF();
  QImage layer(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::SmoothPixmapTransform);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.translate(-area.topLeft());
    paintPart(lp, *talk);
    lp.resetTransform();
    // On the widget's own painter this mode would also darken the still picture under the bubble a
    // second time; in the layer it meets only the bubble's pixels.
    lp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    lp.fillRect(QRect(QPoint(0, 0), area.size()), QColor::fromRgbF(0, 0, 0, kSilhouetteOpacity));
  }
  p.drawImage(area.topLeft(), layer);
}

// In unscaled widget coordinates, so it matches the screen only at display scale 1; advanceTalk()
// repaints everything at other scales.
QRect FluzzWidgetView::talkDirtyRect() const {
  PreviewPart* talk = _model.talkPart();
  if (!talk) return {};
  return partRect(*talk).toAlignedRect().adjusted(-kPaintMargin, -kPaintMargin, kPaintMargin, kPaintMargin);
}

// True while the track loops, is unfinished, has a queued successor or is still blending from an
// earlier animation. A finished one-shot such as "hide_all" needs no more frames.
bool FluzzWidgetView::talkNeedsFrames() const {
  PreviewPart* talk = _model.talkPart();
  if (!talk) return false;
  const auto entry = talk->drawable->animationState().getCurrent(0);
  return entry && (entry->loop() || !entry->isComplete() || entry->next() || entry->mixingFrom());
}

void FluzzWidgetView::wakeTalk() {
  if (!talkNeedsFrames()) {
    _ticker.stop();
    return;
  }
  if (!isVisible() || isTalkAnimating()) return;
  // Starts timing from now, so the time spent stopped is not added to the first step.
  _clock.restart();
  _lastMs = 0;
  _ticker.start();
}

void FluzzWidgetView::advanceTalk(float seconds) {
  PreviewPart* talk = _model.talkPart();
  if (!talk) return;
  talk->drawable->update(seconds);
  if (_displayScale == 1.0) {
    update(talkDirtyRect());
  } else {
    update();
  }
  if (isTalkAnimating() && !talkNeedsFrames()) _ticker.stop();
}

void FluzzWidgetView::showEvent(QShowEvent*) {
  wakeTalk();
}

void FluzzWidgetView::hideEvent(QHideEvent*) {
  _ticker.stop();
}

}  // namespace fluzz
