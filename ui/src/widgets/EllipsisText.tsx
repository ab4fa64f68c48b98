import type { HTMLAttributes } from "react";

export interface EllipsisTextProps extends HTMLAttributes<HTMLElement> {
  text: string;
  /** The element that holds the text: a name in bold, a block's key as code. */
  as?: "span" | "strong" | "code";
}

/** A label's text on one line, cut with an ellipsis where its row runs short, its title the whole
 *  text. Its own box: a flex box beside an icon cuts its text without an ellipsis. */
export function EllipsisText({ text, as: Element = "span", className, ...rest }: EllipsisTextProps) {
  return (
    <Element {...rest} className={className ? `ellipsis-text ${className}` : "ellipsis-text"} title={text}>
      {text}
    </Element>
  );
}
