/** A label's text on one line, cut with an ellipsis where its row runs short, its title the whole
 *  text. Its own box: a flex box beside an icon cuts its text without an ellipsis. */
export function EllipsisText({ text }: { text: string }) {
  return (
    <span className="ellipsis-text" title={text}>
      {text}
    </span>
  );
}
