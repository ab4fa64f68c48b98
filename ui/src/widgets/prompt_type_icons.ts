// The twenty prompt-type icons, in the order the icon picker offers them; the library accepts
// exactly these keys.
import {
  BookOpen,
  Briefcase,
  Camera,
  ChefHat,
  CodeXml,
  Dumbbell,
  FileText,
  Gamepad2,
  GraduationCap,
  HeartPulse,
  Image,
  Lightbulb,
  Megaphone,
  Music,
  Palette,
  PenLine,
  Plane,
  Sparkles,
  Video,
  Wrench,
  type LucideIcon,
} from "lucide-react";

export interface PromptTypeIconEntry {
  key: string;
  label: string;
  icon: LucideIcon;
}

export const promptTypeIcons: readonly PromptTypeIconEntry[] = [
  { key: "file-text", label: "General", icon: FileText },
  { key: "code-2", label: "Code", icon: CodeXml },
  { key: "video", label: "Video", icon: Video },
  { key: "image", label: "Image", icon: Image },
  { key: "chef-hat", label: "Cooking", icon: ChefHat },
  { key: "book-open", label: "Reading", icon: BookOpen },
  { key: "pen-line", label: "Writing", icon: PenLine },
  { key: "briefcase", label: "Work", icon: Briefcase },
  { key: "graduation-cap", label: "Learning", icon: GraduationCap },
  { key: "lightbulb", label: "Ideas", icon: Lightbulb },
  { key: "palette", label: "Design", icon: Palette },
  { key: "camera", label: "Photography", icon: Camera },
  { key: "music", label: "Music", icon: Music },
  { key: "gamepad-2", label: "Games", icon: Gamepad2 },
  { key: "heart-pulse", label: "Health", icon: HeartPulse },
  { key: "dumbbell", label: "Fitness", icon: Dumbbell },
  { key: "plane", label: "Travel", icon: Plane },
  { key: "megaphone", label: "Marketing", icon: Megaphone },
  { key: "wrench", label: "Tools", icon: Wrench },
  { key: "sparkles", label: "Creative", icon: Sparkles },
];
